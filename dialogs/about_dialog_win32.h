// The About dialog (resource 103) and the two web links handed to the shell.
#pragma once
#include <windows.h>

// The open dialog's object: made by ShowAboutDialog for one run, handed to
// the dialog as its creation parameter and kept on it
// (base/window_object_win32.h). The link reaches it through its dialog.
struct AboutDialogState {
    HFONT linkFont = nullptr;        // the link's bold underlined font, until the dialog ends
    WNDPROC linkPrevious = nullptr;  // the link's own procedure, under the hand cursor's
};

// Runs the About dialog modally; returns 1 or 2 (Enter / Escape or close).
INT_PTR ShowAboutDialog(HWND owner);
// The dialog procedure; the creation parameter is an AboutDialogState*.
// Tests may create the dialog modelessly with it.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The links themselves (OpenLink, OpenHomePage, CheckForUpdates) are in
// dialogs/web_link.h.
#include "dialogs/web_link.h"
