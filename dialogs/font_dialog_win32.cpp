#include "dialogs/font_dialog_win32.h"

#include <cstring>

#include "resources/dialog_ids.h"

namespace {

enum ChoiceMode { kRefresh = 0, kCommit = 1, kSelection = 2 };

struct FontDialogState {
    FontFaceList faces;
    LOGFONTW sample;
    HFONT sampleFont;
    FontRecord* record;
};

FontDialogState g_state;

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
    if (len >= LRESULT(sizeof buffer / sizeof buffer[0])) return false;
    SendMessageW(list, LB_GETTEXT, WPARAM(sel), LPARAM(buffer));
    buffer[len] = 0;
    int n = 0;
    for (; n < capacity - 1 && buffer[n]; ++n) out[n] = buffer[n];
    out[n] = 0;
    return true;
}

void DeleteSampleFont(HWND dialog) {
    if (!g_state.sampleFont) return;
    // Give the edit control the dialog's font back before its own goes.
    HWND sample = dialog ? GetDlgItem(dialog, IDC_FONT_SAMPLE) : nullptr;
    if (sample && HFONT(SendMessageW(sample, WM_GETFONT, 0, 0)) == g_state.sampleFont)
        SendMessageW(sample, WM_SETFONT, WPARAM(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
    DeleteObject(g_state.sampleFont);
    g_state.sampleFont = nullptr;
}

void ReadFontChoice(HWND dialog, int mode) {
    SelectedText(dialog, IDC_FONT_FACES, g_state.sample.lfFaceName, LF_FACESIZE);
    wchar_t sizeText[16];
    if (SelectedText(dialog, IDC_FONT_SIZES, sizeText, 16))
        g_state.sample.lfHeight = ParseSizeText(reinterpret_cast<const char16_t*>(sizeText));
    DeleteSampleFont(dialog);

    const char16_t* face = reinterpret_cast<const char16_t*>(g_state.sample.lfFaceName);
    if (mode == kSelection && face[0]) {
        const FontListEntry* entry = FindFontFace(g_state.faces, face);
        if (entry && entry->charSet == kHebrewCharSet && !IsDlgButtonChecked(dialog, IDC_FONT_BASE5D0)) {
            CheckDlgButton(dialog, IDC_FONT_BASE224, BST_UNCHECKED);
            CheckDlgButton(dialog, IDC_FONT_BASE5D0, BST_CHECKED);
            ShowSample(dialog, kDisplayBaseUnicode);
        }
    }
    if (mode == kCommit) {
        FontRecord* record = g_state.record;
        if (!record) return;
        if (g_state.sample.lfHeight != 0) record->size = g_state.sample.lfHeight;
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
    g_state.sampleFont = CreateFontIndirectW(&g_state.sample);
    if (g_state.sampleFont)
        SendMessageW(GetDlgItem(dialog, IDC_FONT_SAMPLE), WM_SETFONT, WPARAM(g_state.sampleFont), TRUE);
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM data) {
    FontFaceList* faces = reinterpret_cast<FontFaceList*>(data);
    if (!font || !metrics || !faces) return 1;
    wchar_t name[LF_FACESIZE];
    std::memcpy(name, font->lfFaceName, sizeof name);
    name[LF_FACESIZE - 1] = 0;  // the platform's buffer is not trusted to be terminated
    return CollectFaceEntry(*faces, reinterpret_cast<const char16_t*>(name), metrics->tmCharSet) ? 1 : 0;
}

void InitFontDialog(HWND dialog, FontRecord* record) {
    FreeFontList(g_state.faces);  // a previous dialog that was destroyed without OK or Cancel
    DeleteSampleFont(nullptr);
    std::memset(&g_state, 0, sizeof g_state);
    g_state.record = record;
    if (!record) return;
    if (record->displayBase == 0) record->displayBase = kDisplayBaseUnicode;

    ShowSample(dialog, record->displayBase);
    if (record->displayBase == kDisplayBaseLegacy)
        CheckDlgButton(dialog, IDC_FONT_BASE224, BST_CHECKED);
    else if (record->displayBase == kDisplayBaseUnicode)
        CheckDlgButton(dialog, IDC_FONT_BASE5D0, BST_CHECKED);

    HWND owner = GetWindow(dialog, GW_OWNER);
    HDC dc = GetDC(owner);
    if (dc) {
        EnumFontsW(dc, nullptr, CollectFace, LPARAM(&g_state.faces));
        ReleaseDC(owner, dc);
    }

    HWND faces = GetDlgItem(dialog, IDC_FONT_FACES);
    for (const FontListEntry* e = g_state.faces.first; e; e = e->next)
        SendMessageW(faces, LB_ADDSTRING, 0, LPARAM(e->faceName));
    wchar_t face[32];
    std::memcpy(face, record->faceName, sizeof face);
    face[31] = 0;
    SendMessageW(faces, LB_SELECTSTRING, WPARAM(-1), LPARAM(face));

    HWND sizes = GetDlgItem(dialog, IDC_FONT_SIZES);
    int32_t items[kMaxSizeListItems];
    int count = BuildSizeList(record->size, items);
    for (int i = 0; i < count; ++i) {
        char16_t text[12];
        FormatSize(items[i], text);
        SendMessageW(sizes, LB_ADDSTRING, 0, LPARAM(text));
    }
    if (record->size != 0) {
        char16_t text[12];
        FormatSize(record->size, text);
        SendMessageW(sizes, LB_SELECTSTRING, WPARAM(-1), LPARAM(text));
    }
    SetFocus(faces);
}

}  // namespace

INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitFontDialog(dialog, reinterpret_cast<FontRecord*>(lParam));
            return 0;  // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_FONT_FACES:
                case IDC_FONT_SIZES:
                    // Only a choice in the list: its focus notifications (at
                    // opening, or when OK is clicked) would otherwise switch a
                    // stored legacy base to Unicode behind the user's back.
                    if (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)
                        ReadFontChoice(dialog, kSelection);
                    return 0;
                case IDC_FONT_BASE224:
                    ShowSample(dialog, kDisplayBaseLegacy);
                    ReadFontChoice(dialog, kRefresh);
                    return 0;
                case IDC_FONT_BASE5D0:
                    ShowSample(dialog, kDisplayBaseUnicode);
                    ReadFontChoice(dialog, kRefresh);
                    return 0;
                case IDOK:
                    ReadFontChoice(dialog, kCommit);
                    FreeFontList(g_state.faces);
                    EndDialog(dialog, IDOK);
                    return 1;
                case IDCANCEL:
                    FreeFontList(g_state.faces);
                    EndDialog(dialog, IDCANCEL);
                    return 1;
                default:
                    return 0;
            }
        case WM_DESTROY:
            DeleteSampleFont(dialog);
            FreeFontList(g_state.faces);
            g_state.record = nullptr;
            return 1;
        default:
            return 0;
    }
}

INT_PTR ShowFontDialog(HWND owner, FontRecord* record) {
    if (!record) return -1;
    return DialogBoxParamW(ReaderInstance(), MAKEINTRESOURCEW(IDD_FONT), owner, FontDialogProc,
                           LPARAM(record));
}

const FontFaceList& FontDialogFaces() {
    return g_state.faces;
}
