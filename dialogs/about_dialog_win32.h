// The About dialog (resource 103) and the two web links handed to the shell.
#pragma once
#include <windows.h>

// Runs the About dialog modally; returns 1 or 2 (Enter / Escape or close).
INT_PTR ShowAboutDialog(HWND owner);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The links themselves (OpenLink, OpenHomePage, CheckForUpdates) are in
// dialogs/web_link.h.
#include "dialogs/web_link.h"

// The link font while the About dialog is open (null otherwise).
HFONT AboutLinkFont();
