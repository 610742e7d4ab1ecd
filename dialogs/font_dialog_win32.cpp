/*
 * Runs the modal Choose Font dialog over a caller's FontRecord. Opening it fills the face and size
 * lists and selects the record's values; each later choice is read into a LOGFONTW, from which a
 * new sample font is made for the edit control. OK copies the choices into the record, while
 * Cancel skips that copy. The FontDialogState on ShowFontDialog's stack carries the record, the
 * collected faces and the sample font between messages, and WM_DESTROY releases what is left of
 * them.
 */
#include "dialogs/font_dialog_win32.h"

#include <cstring>

#include "base/window_object_win32.h"
#include "resources/dialog_ids.h"

namespace {

// kRefresh only rebuilds the sample font, kSelection may first switch the base for a Hebrew face,
// and kCommit writes the record and makes no font.
enum ChoiceMode { kRefresh = 0, kCommit = 1, kSelection = 2 };

// The dialog templates are the running module's own.
HINSTANCE ReaderInstance() {
    return GetModuleHandleW(nullptr);
}

void ShowSample(HWND dialog, int32_t base) {
    char16_t text[kSampleUnits + 1];
    MakeSampleText(base, text);
    SetDlgItemTextW(dialog, IDC_FONT_SAMPLE, reinterpret_cast<const wchar_t*>(text));
}

// The selected item's text of a list box into out (capacity units, cut and
// terminated); false without a selection.
bool SelectedText(HWND dialog, int listId, wchar_t* out, int capacity) {
    HWND list = GetDlgItem(dialog, listId);
    LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR) return false;
    LRESULT len = SendMessageW(list, LB_GETTEXTLEN, WPARAM(sel), 0);
    if (len == LB_ERR || len < 0) return false;
    wchar_t buffer[256];
    // A text that would not fit the buffer with its terminator counts as no selection, because
    // LB_GETTEXT takes no size limit.
    if (len >= LRESULT(sizeof buffer / sizeof buffer[0])) return false;
    SendMessageW(list, LB_GETTEXT, WPARAM(sel), LPARAM(buffer));
    buffer[len] = 0;
    int n = 0;
    for (; n < capacity - 1 && buffer[n]; ++n) out[n] = buffer[n];
    out[n] = 0;
    return true;
}

// Runs before each new sample font and at WM_DESTROY, so one font at most is held. The edit
// control is reset only if it still uses this font.
void DeleteSampleFont(FontDialogState& state, HWND dialog) {
    if (!state.sampleFont) return;
    // Give the edit control the dialog's font back before its own goes.
    HWND sample = dialog ? GetDlgItem(dialog, IDC_FONT_SAMPLE) : nullptr;
    if (sample && HFONT(SendMessageW(sample, WM_GETFONT, 0, 0)) == state.sampleFont)
        SendMessageW(sample, WM_SETFONT, WPARAM(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
    DeleteObject(state.sampleFont);
    state.sampleFont = nullptr;
}

void ReadFontChoice(FontDialogState& state, HWND dialog, int mode) {
    // Without a selection, SelectedText leaves the output alone, so the face or height of an
    // earlier read stays in force.
    SelectedText(dialog, IDC_FONT_FACES, state.sample.lfFaceName, LF_FACESIZE);
    wchar_t sizeText[16];
    if (SelectedText(dialog, IDC_FONT_SIZES, sizeText, 16))
        state.sample.lfHeight = ParseSizeText(reinterpret_cast<const char16_t*>(sizeText));
    DeleteSampleFont(state, dialog);

    const char16_t* face = reinterpret_cast<const char16_t*>(state.sample.lfFaceName);
    if (mode == kSelection && face[0]) {
        const FontListEntry* entry = FindFontFace(state.faces, face);
        if (entry && entry->charSet == kHebrewCharSet && !IsDlgButtonChecked(dialog, IDC_FONT_BASE5D0)) {
            // CheckDlgButton neither clears the other button of the pair nor sends a click, so the
            // old one is unchecked and the sample text is replaced here by hand.
            CheckDlgButton(dialog, IDC_FONT_BASE224, BST_UNCHECKED);
            CheckDlgButton(dialog, IDC_FONT_BASE5D0, BST_CHECKED);
            ShowSample(dialog, kDisplayBaseUnicode);
        }
    }
    if (mode == kCommit) {
        FontRecord* record = state.record;
        if (!record) return;
        // Zero means that no size has been read, so the record keeps its own, for instance a
        // stored 80 that the list does not offer. An empty face name and a pair of unchecked base
        // buttons leave their fields unchanged in the same way.
        if (state.sample.lfHeight != 0) record->size = state.sample.lfHeight;
        if (IsDlgButtonChecked(dialog, IDC_FONT_BASE224))
            record->displayBase = kDisplayBaseLegacy;
        else if (IsDlgButtonChecked(dialog, IDC_FONT_BASE5D0))
            record->displayBase = kDisplayBaseUnicode;
        if (face[0]) {
            int n = 0;
            for (; n < 31 && face[n]; ++n) record->faceName[n] = face[n];
            record->faceName[n] = 0;
        }
        return;
    }
    // A positive height asks for that cell height in the dialog's units.
    state.sampleFont = CreateFontIndirectW(&state.sample);
    if (state.sampleFont)
        SendMessageW(GetDlgItem(dialog, IDC_FONT_SAMPLE), WM_SETFONT, WPARAM(state.sampleFont), TRUE);
}

// Returning 1 continues the enumeration, also past an incomplete report; 0 stops it once
// CollectFaceEntry cannot get memory.
int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM data) {
    FontFaceList* faces = reinterpret_cast<FontFaceList*>(data);
    if (!font || !metrics || !faces) return 1;
    wchar_t name[LF_FACESIZE];
    std::memcpy(name, font->lfFaceName, sizeof name);
    name[LF_FACESIZE - 1] = 0;  // the platform's buffer is not trusted to be terminated
    return CollectFaceEntry(*faces, reinterpret_cast<const char16_t*>(name), metrics->tmCharSet) ? 1 : 0;
}

void InitFontDialog(FontDialogState& state, HWND dialog) {
    state.sample = LOGFONTW{};
    FontRecord* record = state.record;
    if (!record) return;
    // This default goes into the caller's record at once, not at OK, so it remains after Cancel.
    if (record->displayBase == 0) record->displayBase = kDisplayBaseUnicode;

    ShowSample(dialog, record->displayBase);
    if (record->displayBase == kDisplayBaseLegacy)
        CheckDlgButton(dialog, IDC_FONT_BASE224, BST_CHECKED);
    else if (IsUnicodeMode(record->displayBase))
        CheckDlgButton(dialog, IDC_FONT_BASE5D0, BST_CHECKED);

    // Without an owner, GetDC receives null and gives the screen's DC, so the faces are still
    // enumerated.
    HWND owner = GetWindow(dialog, GW_OWNER);
    HDC dc = GetDC(owner);
    if (dc) {
        EnumFontsW(dc, nullptr, CollectFace, LPARAM(&state.faces));
        ReleaseDC(owner, dc);
    }

    HWND faces = GetDlgItem(dialog, IDC_FONT_FACES);
    for (const FontListEntry* e = state.faces.first; e; e = e->next)
        SendMessageW(faces, LB_ADDSTRING, 0, LPARAM(e->faceName));
    wchar_t face[32];
    std::memcpy(face, record->faceName, sizeof face);
    face[31] = 0;
    // LB_SELECTSTRING searches by prefix, from the top for -1, and sends no LBN_SELCHANGE. The
    // sample therefore keeps the dialog's font until the user picks something or clicks a base
    // button.
    SendMessageW(faces, LB_SELECTSTRING, WPARAM(-1), LPARAM(face));

    HWND sizes = GetDlgItem(dialog, IDC_FONT_SIZES);
    int32_t items[kMaxSizeListItems];
    int count = BuildSizeList(record->size, items);
    for (int i = 0; i < count; ++i) {
        // 12 units is the least that FormatSize may be given.
        char16_t text[12];
        FormatSize(items[i], text);
        SendMessageW(sizes, LB_ADDSTRING, 0, LPARAM(text));
    }
    // Size 0 leaves the list without a selection; a stored 13 is found because BuildSizeList has
    // inserted it.
    if (record->size != 0) {
        char16_t text[12];
        FormatSize(record->size, text);
        SendMessageW(sizes, LB_SELECTSTRING, WPARAM(-1), LPARAM(text));
    }
    SetFocus(faces);
}

INT_PTR HandleFontDialog(FontDialogState& state, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            InitFontDialog(state, dialog);
            return 0;  // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_FONT_FACES:
                case IDC_FONT_SIZES:
                    // Only a choice in the list: its focus notifications (at
                    // opening, or when OK is clicked) would otherwise switch a
                    // stored legacy base to Unicode behind the user's back.
                    if (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)
                        ReadFontChoice(state, dialog, kSelection);
                    return 0;
                case IDC_FONT_BASE224:
                    ShowSample(dialog, kDisplayBaseLegacy);
                    // kRefresh rather than kSelection: with a Hebrew face selected, the latter
                    // would switch the base straight back and the legacy one could not be chosen.
                    ReadFontChoice(state, dialog, kRefresh);
                    return 0;
                case IDC_FONT_BASE5D0:
                    ShowSample(dialog, kDisplayBaseUnicode);
                    ReadFontChoice(state, dialog, kRefresh);
                    return 0;
                case IDOK:
                    // The lists have to be read while their controls exist, so this comes ahead of
                    // EndDialog.
                    ReadFontChoice(state, dialog, kCommit);
                    FreeFontList(state.faces);
                    EndDialog(dialog, IDOK);
                    return 1;
                case IDCANCEL:
                    FreeFontList(state.faces);
                    EndDialog(dialog, IDCANCEL);
                    return 1;
                default:
                    return 0;
            }
        case WM_DESTROY:
            // The child controls still exist during the parent's WM_DESTROY, so the edit control
            // can be given its font back. Freeing the faces again after OK or Cancel does nothing,
            // since FreeFontList leaves an empty list.
            DeleteSampleFont(state, dialog);
            FreeFontList(state.faces);
            // From here a late kCommit returns early instead of writing to the caller's record.
            state.record = nullptr;
            return 1;
        default:
            return 0;
    }
}

}  // namespace

INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DialogProcOf<FontDialogState, HandleFontDialog>(dialog, message, wParam, lParam);
}

// DialogBoxParamW returns only after the dialog has ended, so the local state outlives its use by
// the dialog. A null record gives -1, the same value as a dialog that could not be created.
INT_PTR ShowFontDialog(HWND owner, FontRecord* record) {
    if (!record) return -1;
    FontDialogState state;
    state.record = record;
    return DialogBoxParamW(ReaderInstance(), MAKEINTRESOURCEW(IDD_FONT), owner, FontDialogProc,
                           LPARAM(&state));
}
