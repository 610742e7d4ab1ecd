/*
 * Runs the modal About dialog and turns one of its controls into a web link. At WM_INITDIALOG the
 * control is subclassed for the hand cursor, given a bold underlined copy of its own font and
 * resized to its text; WM_DRAWITEM then paints it, and a click goes to OpenHomePage. The earlier
 * window procedure and the font sit in file-level variables, which hold the state of a single
 * dialog. The font goes when a command ends the dialog or at WM_DESTROY, whichever comes first.
 */
#include "dialogs/about_dialog_win32.h"

#include <shellapi.h>

#include "dialogs/web_link.h"
#include "resources/dialog_ids.h"
#include "base/site.h"

namespace {

// Counts the terminator, so a longer caption is measured and drawn cut to 99 units.
constexpr int kLinkTextUnits = 100;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

WNDPROC g_linkPrevProc = nullptr;
HFONT g_linkFont = nullptr;

// The dialog templates are the running module's own.
HINSTANCE ReaderInstance() {
    return GetModuleHandleW(nullptr);
}

// Returning 1 for WM_SETCURSOR ends the cursor handling, so the class cursor does not replace the
// hand. Messages arriving before InitLink has stored the earlier procedure go to DefWindowProcW.
LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 1;
    }
    if (!g_linkPrevProc) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(g_linkPrevProc, window, message, wParam, lParam);
}

// Clearing the handle lets several paths call this; a second call finds nothing to delete.
void DeleteLinkFont() {
    if (g_linkFont) DeleteObject(g_linkFont);
    g_linkFont = nullptr;
}

void InitLink(HWND dialog) {
    HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
    if (!link) return;
    HDC dc = GetDC(link);

    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(link, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc)));
    // LinkProc must not become its own predecessor: on a control subclassed already,
    // CallWindowProcW would recurse without end.
    if (previous && previous != LinkProc) g_linkPrevProc = previous;

    DeleteLinkFont();
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(link, WM_GETFONT, 0, 0));
    LOGFONTW logFont;
    if (dc && font && GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont) {
        logFont.lfUnderline = 1;
        logFont.lfWeight = 800;
        g_linkFont = CreateFontIndirectW(&logFont);
    }
    if (g_linkFont) {
        // The text must be measured with the new font selected, since its weight changes the
        // width; the old font goes back before ReleaseDC.
        HGDIOBJ old = SelectObject(dc, g_linkFont);
        wchar_t text[kLinkTextUnits];
        int len = GetWindowTextW(link, text, kLinkTextUnits);
        SendMessageW(link, WM_SETFONT, WPARAM(g_linkFont), TRUE);
        SIZE size = {0, 0};
        // Room for two edges each way: with edges of 2, a text of 120 by 16 gives a control of 124
        // by 20. DrawLink starts the text one edge down.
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

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitLink(dialog);
            return 0;
        case WM_DRAWITEM:
            DrawLink(dialog, int(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDCANCEL:
                    EndDialog(dialog, LOWORD(wParam));
                    DeleteLinkFont();
                    return 1;
                case IDC_ABOUT_LINK:
                    // Only the click: a double click would otherwise open the page once more.
                    if (HIWORD(wParam) == BN_CLICKED) OpenHomePage(GetDlgItem(dialog, IDC_ABOUT_LINK));
                    return 0;
                default:
                    return 0;
            }
        case WM_DESTROY:
            DeleteLinkFont();  // also when the dialog ends without a command
            return 0;
        default:
            return 0;
    }
}

// Gives IDOK or IDCANCEL from EndDialog, or -1 when the dialog cannot be created.
INT_PTR ShowAboutDialog(HWND owner) {
    return DialogBoxParamW(ReaderInstance(), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutDialogProc, 0);
}

HFONT AboutLinkFont() {
    return g_linkFont;
}
