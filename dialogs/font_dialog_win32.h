// The modal "Choose Font" dialog (resource 105): face, size and glyph-mapping
// mode of a FontRecord, with a live sample of the Hebrew letters.
#pragma once
#include <windows.h>

#include "dialogs/font_choice.h"
#include "view/font_record.h"

// The open dialog's object: made by ShowFontDialog for one run, handed to
// the dialog as its creation parameter and kept on it
// (base/window_object_win32.h).
struct FontDialogState {
    FontRecord* record = nullptr;  // what OK writes back
    FontFaceList faces{};          // the platform's faces while the dialog is open; empty once it ended
    LOGFONTW sample{};             // the sample's face and height
    HFONT sampleFont = nullptr;
};

// Runs dialog 105 modally over record: 1 for OK (record updated), 2 for
// Cancel (only a displayBase of 0 became 1488), -1 when the dialog could
// not be created.
INT_PTR ShowFontDialog(HWND owner, FontRecord* record);

// The dialog procedure; the creation parameter is a FontDialogState* with
// its record set. Tests may create the dialog modelessly with it.
INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
