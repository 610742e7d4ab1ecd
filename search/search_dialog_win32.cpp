/*
 * Runs the modal search dialog around an edit box whose text is kept in display order behind a
 * left-to-right override at position 0. InitDialog fills the box and subclasses it; from then on
 * HebrewEditProc sees each message first, and typed letters, pasted Hebrew and picture keys all
 * meet in InsertLeftOfCaret. Confirm strips the override, converts the text into the caller's
 * search string and runs the search, ending the dialog only on success or an empty box. The box's
 * state hangs on a window property until WM_NCDESTROY, the dialog's on DWLP_USER until WM_DESTROY.
 */
#include "search/search_dialog_win32.h"

#include <cstring>
#include <new>

#include "base/message.h"
#include "resources/dialog_ids.h"
#include "search/keyboard.h"
#include "search/matcher.h"
#include "search/search_walk.h"

namespace {

const wchar_t kEditStateProp[] = L"Kelvar.HebrewEdit";

// What HebrewEditProc needs of its box; lives as long as the subclassing.
struct EditState {
    // Null until SubclassWindow has swapped the procedures; Previous then falls back to
    // DefWindowProcW.
    WNDPROC previous;
    int32_t displayBase;
};

// params belongs to the caller; font is owned here and deleted by DestroyDialog.
struct DialogState {
    SearchDialogParams* params;
    HFONT font;
};

SearchDialogTestHooks g_hooks{};

// Null for a box that is not subclassed, which callers must check.
EditState* StateOf(HWND edit) {
    return static_cast<EditState*>(GetPropW(edit, kEditStateProp));
}

// Reaches the box's own procedure directly. The helpers below use it so that their EM_SETSEL and
// EM_REPLACESEL do not come back through HebrewEditProc and start KeepOverride again.
LRESULT Previous(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = StateOf(edit);
    return s && s->previous ? CallWindowProcW(s->previous, edit, message, wParam, lParam)
                            : DefWindowProcW(edit, message, wParam, lParam);
}

bool ScrollLockOff() {
    // The low bit is the toggle and the high bit means held down, so the lock counts as off only
    // when it is neither lit nor pressed.
    return GetKeyState(VK_SCROLL) == 0;
}

// Positions count the override as character 0, so the leftmost caret place for text is 1.
void GetSelection(HWND edit, DWORD* start, DWORD* end) {
    *start = *end = 0;
    Previous(edit, EM_GETSEL, WPARAM(start), LPARAM(end));
}

void SetSelection(HWND edit, DWORD start, DWORD end) {
    Previous(edit, EM_SETSEL, WPARAM(start), LPARAM(end));
}

int TextLength(HWND edit) {
    return int(Previous(edit, WM_GETTEXTLENGTH, 0, 0));
}

bool StartsWithOverride(HWND edit) {
    wchar_t first[2] = {};
    // The count of 2 includes the terminator, so just the first character is fetched.
    Previous(edit, WM_GETTEXT, 2, LPARAM(first));
    return first[0] == kLeftToRightOverride;
}

// The box always starts with the override, and no caret or selection lies
// before it: what is typed there would fall outside it.
void KeepOverride(HWND edit) {
    DWORD start, end;
    GetSelection(edit, &start, &end);
    if (!StartsWithOverride(edit)) {
        const wchar_t lro[2] = {kLeftToRightOverride, 0};
        SetSelection(edit, 0, 0);
        // FALSE makes this insertion one that cannot be undone, unlike the user's own edits.
        Previous(edit, EM_REPLACESEL, FALSE, LPARAM(lro));
        ++start;
        ++end;
    }
    // Each end is clamped by itself: a selection 0..5 becomes 1..5, and a caret at 0 moves to 1.
    if (start < 1 || end < 1) SetSelection(edit, start < 1 ? 1 : start, end < 1 ? 1 : end);
}

void ReplaceSelection(HWND edit, const wchar_t* text) {
    Previous(edit, EM_REPLACESEL, TRUE, LPARAM(text));
}

// Replaces the selection with one unit and puts the caret just before it,
// so the next unit lands to its left. A full box refuses it, as it refuses
// a typed character.
bool InsertLeftOfCaret(HWND edit, wchar_t unit, bool leftOfCaret = true) {
    DWORD start, end;
    GetSelection(edit, &start, &end);
    // The override takes one place, hence the + 1 on the limit, and selected characters free
    // theirs. A full box refuses a unit at a bare caret but accepts one that replaces a selected
    // character.
    if (TextLength(edit) - int(end - start) + 1 > kSearchBoxLimit + 1) {
        MessageBeep(MB_OK);
        return false;
    }
    const wchar_t s[2] = {unit, 0};
    ReplaceSelection(edit, s);
    // The caret stays behind a digit, so pasted "12" keeps its digits in left-to-right order.
    if (!leftOfCaret) return true;
    GetSelection(edit, &start, &end);
    // With the caret at 1, inserting a letter leaves it at 2 and this moves it back to 1; the next
    // letter then lands before the first. The test keeps the caret from going in front of the
    // override.
    if (start > 1) SetSelection(edit, start - 1, start - 1);
    return true;
}

// Backspace: the character right of the caret, which in display order is
// the one typed last.
void DeleteRightOfCaret(HWND edit) {
    DWORD start, end;
    GetSelection(edit, &start, &end);
    if (start == end) {
        // At the right end nothing lies beyond the caret. The line length includes the override,
        // just as the caret position does.
        if (int(start) >= int(Previous(edit, EM_LINELENGTH, 0, 0))) return;
        SetSelection(edit, start, start + 1);
    }
    ReplaceSelection(edit, L"");
}

// Delete: the character left of the caret; nothing at the left end.
void DeleteLeftOfCaret(HWND edit) {
    DWORD start, end;
    GetSelection(edit, &start, &end);
    if (start == end) {
        // At position 1 the only character to the left is the override, which must stay.
        if (start <= 1) return;
        SetSelection(edit, start - 1, start);
    }
    ReplaceSelection(edit, L"");
}

// Pasted Hebrew arrives in reading order: it goes in unit by unit as typed,
// so it lands in display order. Text without Hebrew is the box's to paste.
bool PasteAsTyped(HWND edit, int32_t displayBase) {
    // Returning false hands the paste to the box's own code. Once the clipboard is open, control
    // must reach CloseClipboard below, or other programs stay locked out of it.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(edit)) return false;
    bool done = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const SIZE_T bytes = GlobalSize(data);
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Foreign data need not end in a 0 within its block.
            const size_t most = bytes / sizeof(wchar_t);
            // A copy, so that the block can be unlocked before the insertions begin. The cut at
            // 511 units comes before PastedAsTyped drops any marks, so those count too.
            char16_t copy[512];
            size_t n = 0;
            while (n < most && n < 511 && text[n]) {
                copy[n] = char16_t(text[n]);
                ++n;
            }
            copy[n] = 0;
            GlobalUnlock(data);
            TypedUnit units[kSearchBoxLimit];
            const int count = PastedAsTyped(copy, displayBase, units, kSearchBoxLimit);
            if (count > 0) {
                // A refused unit ends the loop, but the paste still counts as done; otherwise the
                // box would paste the whole text again in reading order.
                for (int i = 0; i < count; ++i)
                    if (!InsertLeftOfCaret(edit, wchar_t(units[i].unit), units[i].leftOfCaret)) break;
                done = true;
            }
        }
    }
    CloseClipboard();
    return done;
}

// Finds the picture by class and style instead of by an id: the first static child of bitmap type.
// A second bitmap placed earlier in the template would be taken for the keyboard.
HWND Picture(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        if (lstrcmpiW(cls, L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            return child;
    }
    return nullptr;
}

// Null before InitDialog stores the state and after DestroyDialog clears it.
DialogState* DialogOf(HWND dialog) {
    return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Enter (the Search button) searches and Shift+Enter lists every hit, as
// the Find All button does.
void Confirm(HWND dialog, DialogState* state, bool findAll) {
    SearchDialogParams* p = state->params;
    HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);
    wchar_t text[kSearchBoxLimit + 1];
    ReadSearchBox(edit, text);
    // The caller's string is overwritten here, before the search runs, and keeps the new pattern
    // even when nothing is found. The cast relies on wchar_t being 16 bits wide on Windows.
    ConvertSearchText(reinterpret_cast<const char16_t*>(text), p->displayBase, p->searchString);
    // An empty box closes the dialog with 0, the same result as Cancel.
    if (p->searchString[0] == 0) {
        EndDialog(dialog, 0);
        return;
    }
    // Without a runFindAll callback a request for all hits becomes an ordinary search. A list ends
    // the dialog with 2, a single hit with 1.
    if (findAll && p->runFindAll) {
        if (p->runFindAll(p->context, dialog) > 0) {
            EndDialog(dialog, 2);
            return;
        }
    } else {
        const int r = p->runSearch ? p->runSearch(p->context, dialog) : kSearchNothing;
        if (r == kSearchHit) {
            EndDialog(dialog, 1);
            return;
        }
    }
    // Nothing found: the pattern stays, selected, for a new one.
    SetFocus(edit);
    // This goes through HebrewEditProc, which moves the selection's start behind the override, so
    // the next key typed replaces the pattern alone.
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

// A single-line box draws its text at its top: the box is made as high as
// its font's lines and put at the middle of its frame, which shows as the
// box. A font too high for the frame leaves the box as the template has it.
void CentreBoxInFrame(HWND dialog, HWND edit, HFONT font) {
    HWND frame = GetDlgItem(dialog, IDC_SEARCH_FRAME);
    HDC dc = edit ? GetDC(edit) : nullptr;
    if (!frame || !dc) return;
    // A DC does not carry the font given by WM_SETFONT, so the font is selected for measuring and
    // the old one put back before release.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    const bool measured = GetTextMetricsW(dc, &tm) != 0;
    if (old) SelectObject(dc, old);
    ReleaseDC(edit, dc);
    RECT inside{};
    GetClientRect(frame, &inside);
    // SetWindowPos places a child in its parent's client coordinates, so the frame's inner
    // rectangle is converted to the dialog's.
    MapWindowPoints(frame, dialog, reinterpret_cast<POINT*>(&inside), 2);
    const int height = int(tm.tmHeight);
    if (!measured || height <= 0 || height > inside.bottom - inside.top) return;
    // For an inner height of 20 and lines of 16 the box starts 2 pixels below the frame's inner
    // top.
    const int top = inside.top + (inside.bottom - inside.top - height) / 2;
    const int margin = 2;
    SetWindowPos(edit, HWND_TOP, inside.left + margin, top, inside.right - inside.left - 2 * margin, height,
                 SWP_NOACTIVATE);
}

BOOL InitDialog(HWND dialog, SearchDialogParams* p) {
    auto* state = new (std::nothrow) DialogState{p, nullptr};
    // Nothing is stored in DWLP_USER yet, so the state is deleted here and DestroyDialog will find
    // none.
    if (!state || !p || !p->searchString) {
        delete state;
        EndDialog(dialog, -1);
        return TRUE;
    }
    // Stored before the later steps, so that when subclassing fails WM_DESTROY still frees the
    // state and the font.
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(state));
    HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);

    // Room for the override, the text and the terminator. SearchBoxUnits may write 34 units from
    // text + 1, so kSearchBoxLimit must not drop below 33.
    wchar_t text[kSearchBoxLimit + 2];
    text[0] = kLeftToRightOverride;
    SearchBoxUnits(p->searchString, p->displayBase, reinterpret_cast<char16_t*>(text + 1));
    SetWindowTextW(edit, text);

    LOGFONTW lf{};
    if (p->font) {
        // The size is taken as a cell height in pixels.
        lf.lfHeight = p->font->size;
        for (int i = 0; i < LF_FACESIZE - 1 && p->font->faceName[i]; ++i)
            lf.lfFaceName[i] = p->font->faceName[i];
    }
    state->font = CreateFontIndirectW(&lf);
    if (state->font) SendMessageW(edit, WM_SETFONT, WPARAM(state->font), TRUE);
    CentreBoxInFrame(dialog, edit, state->font);
    // One more than the limit, since the override occupies a place.
    SendMessageW(edit, EM_LIMITTEXT, kSearchBoxLimit + 1, 0);

    if (!SubclassWindow(edit, p->displayBase)) {
        // Ending the process here would lose the run's position and
        // bookmarks: only the dialog ends.
        MessageRequest box;
        box.text = u"SubclassWindow() error";
        box.caption = u"Hebrew";
        ShowMessage(box);
        EndDialog(dialog, -1);
    }
    return TRUE;
}

void DestroyDialog(HWND dialog) {
    DialogState* state = DialogOf(dialog);
    if (!state) return;
    if (state->font) {
        // The parent gets WM_DESTROY while its children still exist, so the box may still be using
        // the font. It is given the dialog's font before this one is deleted.
        HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);
        if (edit && HFONT(SendMessageW(edit, WM_GETFONT, 0, 0)) == state->font)
            SendMessageW(edit, WM_SETFONT, WPARAM(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
        DeleteObject(state->font);
    }
    // Cleared before the delete, so a later message finds no state instead of a dangling pointer.
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    delete state;
}

}  // namespace

SearchDialogTestHooks& SearchDialogHooks() {
    return g_hooks;
}

// out needs kSearchBoxLimit + 1 units. Overrides are dropped wherever they stand, so one pasted
// into the middle does not reach the pattern either.
void ReadSearchBox(HWND edit, wchar_t* out) {
    wchar_t raw[kSearchBoxLimit + 8] = {};
    GetWindowTextW(edit, raw, int(sizeof raw / sizeof raw[0]));
    int n = 0;
    for (int i = 0; raw[i] && n < kSearchBoxLimit; ++i)
        if (raw[i] != kLeftToRightOverride) out[n++] = raw[i];
    out[n] = 0;
}

bool SubclassWindow(HWND edit, int32_t displayBase) {
    if (!edit) return false;
    // A box already subclassed only gets the new display mode; swapping the procedure again would
    // make HebrewEditProc its own predecessor.
    if (EditState* s = StateOf(edit)) {
        s->displayBase = displayBase;
        return true;
    }
    // The hook fails one call and then resets itself.
    if (g_hooks.failSubclass) {
        g_hooks.failSubclass = false;
        return false;
    }
    auto* state = new (std::nothrow) EditState{nullptr, displayBase};
    // The property must be in place before the procedure is swapped, because HebrewEditProc looks
    // it up on every message.
    if (!state || !SetPropW(edit, kEditStateProp, state)) {
        delete state;
        return false;
    }
    // A return of 0 can be a failure or a real previous value; only a cleared last error tells
    // them apart.
    SetLastError(0);
    LONG_PTR previous = SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(HebrewEditProc));
    if (previous == 0 && GetLastError() != 0) {
        RemovePropW(edit, kEditStateProp);
        delete state;
        return false;
    }
    state->previous = reinterpret_cast<WNDPROC>(previous);
    // Needs previous to be set, since it works through Previous.
    KeepOverride(edit);
    return true;
}

// Returns 0 when the character is used up and 1 when the box should handle it. A full box also
// gives 0: the key is refused with a beep and must not be passed on.
int MapTypedKey(HWND edit, wchar_t ch) {
    EditState* s = StateOf(edit);
    if (!s) return 1;
    const TypedKey k = MapTypedUnit(char16_t(ch), s->displayBase);
    if (!k.insert) return 1;
    InsertLeftOfCaret(edit, wchar_t(k.unit));
    return 0;
}

// The first switch replaces or adjusts what the box would do; whatever is not returned there goes
// to the previous procedure, and the second switch then repairs the override and caret. With
// Scroll Lock on, keys and pastes act as in a plain box.
LRESULT CALLBACK HebrewEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = StateOf(edit);
    if (!s) return DefWindowProcW(edit, message, wParam, lParam);
    switch (message) {
        case WM_CHAR:
            if (ScrollLockOff()) {
                if (MapTypedKey(edit, wchar_t(wParam)) == 0) return 0;
                // Backspace is a control character, which MapTypedKey leaves alone, so it is
                // handled here.
                if (wParam == VK_BACK) {
                    DeleteRightOfCaret(edit);
                    return 0;
                }
            } else if (wParam == VK_BACK) {
                // A plain box's Backspace, but never over the override.
                DWORD start, end;
                GetSelection(edit, &start, &end);
                if (start == end && start <= 1) return 0;
            }
            break;
        case WM_KEYDOWN:
            if (ScrollLockOff()) {
                // The reading end of the text is at its left, so Home and End trade places. The
                // box's own Home stops at 0, before the override, and KeepOverride moves the caret
                // to 1.
                if (wParam == VK_END) {
                    LRESULT r = Previous(edit, message, VK_HOME, lParam);
                    KeepOverride(edit);
                    return r;
                }
                if (wParam == VK_HOME) return Previous(edit, message, VK_END, lParam);
                // Shift+Delete is left to the box, where it means Cut.
                if (wParam == VK_DELETE && GetKeyState(VK_SHIFT) >= 0) {
                    DeleteLeftOfCaret(edit);
                    return 0;
                }
            }
            break;
        case WM_PASTE:
            if (ScrollLockOff() && PasteAsTyped(edit, s->displayBase)) return 0;
            break;
        case EM_SETSEL: {
            // Selecting "everything" selects what the box holds.
            LRESULT r = Previous(edit, message, wParam, lParam);
            KeepOverride(edit);
            return r;
        }
        case WM_NCDESTROY: {
            // Copied out first: the state is deleted before this last message is passed on, so
            // Previous can no longer be used.
            WNDPROC previous = s->previous;
            SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(previous));
            RemovePropW(edit, kEditStateProp);
            delete s;
            return previous ? CallWindowProcW(previous, edit, message, wParam, lParam)
                            : DefWindowProcW(edit, message, wParam, lParam);
        }
        default:
            break;
    }
    LRESULT r = Previous(edit, message, wParam, lParam);
    // These messages can change the text or move the caret, dragging with the mouse included;
    // KeepOverride must follow once the box has acted.
    switch (message) {
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_SETFOCUS:
        case WM_SETTEXT:
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
        case WM_UNDO:
        case EM_UNDO:
        case EM_REPLACESEL:
            KeepOverride(edit);
            break;
        default:
            break;
    }
    return r;
}

// x and y are in the dialog's client coordinates, so the picture's screen corner is converted to
// them before subtracting. Returns 0 when the point is on a key, even if a full box then refuses
// it, and 1 otherwise.
int PictureKeyAt(HWND dialog, int x, int y) {
    HWND picture = Picture(dialog);
    if (!picture) return 1;
    RECT r;
    GetWindowRect(picture, &r);
    POINT origin{r.left, r.top};
    ScreenToClient(dialog, &origin);
    const int key = PictureGridKey(x - origin.x, y - origin.y);
    if (key < 0) return 1;
    InsertPictureKey(dialog, key);
    return 0;
}

void InsertPictureKey(HWND dialog, int key) {
    HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);
    EditState* s = edit ? StateOf(edit) : nullptr;
    // The range test matters because PictureKeyUnit gives 0 outside it, which would be inserted as
    // an empty string.
    if (!s || key < 0 || key > kPictureLastKey) return;
    InsertLeftOfCaret(edit, wchar_t(PictureKeyUnit(key, s->displayBase)));
}

INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return InitDialog(dialog, reinterpret_cast<SearchDialogParams*>(lParam));
        case WM_LBUTTONDOWN:
            // A dialog procedure returns only whether it handled the message; the message's own
            // result goes into DWLP_MSGRESULT. The casts to short keep the sign of a coordinate.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT,
                              PictureKeyAt(dialog, short(LOWORD(lParam)), short(HIWORD(lParam))));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDC_SEARCH_FIND_ALL:
                    // Enter arrives as IDOK just like a click on the button, so holding Shift
                    // turns either into a search for all hits.
                    if (DialogState* state = DialogOf(dialog))
                        Confirm(dialog, state,
                                LOWORD(wParam) == IDC_SEARCH_FIND_ALL || (GetKeyState(VK_SHIFT) & 0x8000));
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_DESTROY:
            DestroyDialog(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

// Returns what EndDialog was given: 0 for cancel or an empty box, 1 for a hit, 2 for a list, -1
// when setup failed. The call blocks until the dialog closes, and params must stay valid until
// then.
INT_PTR ShowSearchDialog(HINSTANCE instance, HWND owner, SearchDialogParams* params) {
    if (!instance) instance = GetModuleHandleW(nullptr);
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SEARCH), owner, SearchDialogProc, LPARAM(params));
}
