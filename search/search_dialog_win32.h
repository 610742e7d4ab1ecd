// The search dialog (resource 115): an edit box that takes Hebrew typed on a
// Latin keyboard, each letter left of the one before (display order, as the
// text is stored), and a keyboard picture to click letters on. Enter or the
// Search button stores the pattern as the search string and runs the
// search; Shift+Enter or the Find All button stores it and lists every hit;
// the dialog stays open when nothing is found. Esc, Cancel or the close box
// cancels.
//
// The platform lays out a run of Hebrew right to left, which would show the
// box's display-order text mirrored: the box's text starts with a
// left-to-right override (U+202D) that no caret or selection ever passes,
// and that is not part of what the box holds.
#pragma once
#include <windows.h>

#include <cstdint>

#include "view/text_view.h"

constexpr wchar_t kLeftToRightOverride = 0x202D;
// The box's characters, the override not counted.
constexpr int kSearchBoxLimit = 33;

struct SearchDialogParams {
    const FontRecord* font;  // face and size of the box's font (the upper pane's copy)
    int32_t displayBase;     // how letters are typed and shown
    uint8_t* searchString;   // 34 bytes: shown on opening, replaced on confirming
    // Runs the search with the dialog as the owner of "Not Found!"; a
    // result of 1 (a hit) closes the dialog.
    int (*runSearch)(void* context, HWND owner);
    void* context;
    // Shift+Enter: lists every hit with the dialog as the owner of "Not
    // Found!"; more than 0 (the list is open) closes the dialog. May be null.
    int (*runFindAll)(void* context, HWND owner);
};

// Dialog 115, modal over owner. Returns 1 when a search hit closed it, 2 when
// Find All's list closed it, 0 when
// it was cancelled or confirmed empty, -1 when it could not be made or its
// box could not be subclassed.
INT_PTR ShowSearchDialog(HINSTANCE instance, HWND owner, SearchDialogParams* params);
// The dialog procedure; the creation parameter is the SearchDialogParams*.
INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Installs HebrewEditProc on the edit box, keeping its previous procedure;
// false when that cannot be done. A second call changes nothing.
bool SubclassWindow(HWND edit, int32_t displayBase);
LRESULT CALLBACK HebrewEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
// 0 when the character was put left of the caret, 1 when the box's own
// handling gets it (digits, control characters).
int MapTypedKey(HWND edit, wchar_t ch);
// 0 when the click (dialog client pixels) hit a key of the picture, which
// is then inserted; 1 otherwise.
int PictureKeyAt(HWND dialog, int x, int y);
// Key 0 (space) .. 27 into the dialog's box, left of the caret.
void InsertPictureKey(HWND dialog, int key);

// The box's text without the override, at most 33 units and a 0.
void ReadSearchBox(HWND edit, wchar_t* out);

// For tests: the next SubclassWindow fails.
struct SearchDialogTestHooks {
    bool failSubclass;
};
SearchDialogTestHooks& SearchDialogHooks();
