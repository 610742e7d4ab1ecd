#include "dialogs/about_dialog_win32.h"

#include <shellapi.h>

#include "base/site.h"
#include "base/window_object_win32.h"
#include "dialogs/web_link.h"
#include "resources/dialog_ids.h"

namespace {

constexpr int kLinkTextUnits = 100;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// The dialog templates are the running module's own.
HINSTANCE ReaderInstance() {
    return GetModuleHandleW(nullptr);
}

LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 1;
    }
    const AboutDialogState* about = DialogObjectOf<AboutDialogState>(GetParent(window));
    if (!about || !about->linkPrevious) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(about->linkPrevious, window, message, wParam, lParam);
}

void DeleteLinkFont(AboutDialogState& about) {
    if (about.linkFont) DeleteObject(about.linkFont);
    about.linkFont = nullptr;
}

// The link gets its own procedure back before the dialog and its object go.
void RestoreLink(AboutDialogState& about, HWND dialog) {
    HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
    if (link && about.linkPrevious)
        SetWindowLongPtrW(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(about.linkPrevious));
    about.linkPrevious = nullptr;
}

void InitLink(AboutDialogState& about, HWND dialog) {
    HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
    if (!link) return;
    HDC dc = GetDC(link);

    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc)));
    if (previous && previous != LinkProc) about.linkPrevious = previous;

    DeleteLinkFont(about);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(link, WM_GETFONT, 0, 0));
    LOGFONTW logFont;
    if (dc && font && GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont) {
        logFont.lfUnderline = 1;
        logFont.lfWeight = 800;
        about.linkFont = CreateFontIndirectW(&logFont);
    }
    if (about.linkFont) {
        HGDIOBJ old = SelectObject(dc, about.linkFont);
        wchar_t text[kLinkTextUnits];
        int len = GetWindowTextW(link, text, kLinkTextUnits);
        SendMessageW(link, WM_SETFONT, WPARAM(about.linkFont), TRUE);
        SIZE size = {0, 0};
        if (GetTextExtentPoint32W(dc, text, len, &size))
            SetWindowPos(link, nullptr, 0, 0, size.cx + 2 * GetSystemMetrics(SM_CXEDGE),
                         size.cy + 2 * GetSystemMetrics(SM_CYEDGE),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        SelectObject(dc, old);
    }
    if (dc) ReleaseDC(link, dc);
}

void DrawLink(HWND dialog, int id, const DRAWITEMSTRUCT* item) {
    if (!item) return;
    wchar_t text[kLinkTextUnits];
    int len = GetDlgItemTextW(dialog, id, text, kLinkTextUnits);
    // Drawn whole each time: the focus rectangle is drawn by inversion, and
    // a second one over the first would take it away.
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    COLORREF oldColour = SetTextColor(item->hDC, kLinkColour);
    int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    ExtTextOutW(item->hDC, 0, GetSystemMetrics(SM_CYEDGE), ETO_CLIPPED, &item->rcItem, text, UINT(len),
                nullptr);
    SetBkMode(item->hDC, oldMode);
    SetTextColor(item->hDC, oldColour);
    // The keyboard's cue: Tab has put the focus on the link.
    if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_NOFOCUSRECT))
        DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR HandleAboutDialog(AboutDialogState& about, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitLink(about, dialog);
            return 0;
        case WM_DRAWITEM:
            DrawLink(dialog, int(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDCANCEL:
                    EndDialog(dialog, LOWORD(wParam));
                    DeleteLinkFont(about);
                    return 1;
                case IDC_ABOUT_LINK:
                    // Only the click: a double click would otherwise open the page once more.
                    if (HIWORD(wParam) == BN_CLICKED) OpenHomePage(GetDlgItem(dialog, IDC_ABOUT_LINK));
                    return 0;
                default:
                    return 0;
            }
        case WM_DESTROY:
            RestoreLink(about, dialog);
            DeleteLinkFont(about);  // also when the dialog ends without a command
            return 0;
        default:
            return 0;
    }
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DialogProcOf<AboutDialogState, HandleAboutDialog>(dialog, message, wParam, lParam);
}

INT_PTR ShowAboutDialog(HWND owner) {
    AboutDialogState about;
    return DialogBoxParamW(ReaderInstance(), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutDialogProc,
                           reinterpret_cast<LPARAM>(&about));
}
