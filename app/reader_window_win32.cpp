#include "app/reader_window_win32.h"

#include "app/export_commands_win32.h"
#include "app/navigation.h"
#include "app/pane_layout.h"
#include "app/panes_win32.h"
#include "app/trace_win32.h"
#include "dialogs/about_dialog_win32.h"
#include "dialogs/font_dialog_win32.h"
#include "resources/app_ids.h"
#include "settings/reader_state.h"
#include "settings/settings_store.h"
#include "settings/settings_win32.h"
#include "view/text_view.h"

namespace {

constexpr uint32_t kRepaintUpperPane = 0x101;
constexpr uint32_t kRepaintLowerPane = 0x102;
constexpr uint32_t kRepaintFromLowerBar = 0x003;
constexpr uint32_t kRepaintWindow = 0x0FF;
constexpr uint32_t kRepaintAll = 0x1FF;
constexpr uint32_t kRepaintCleared = 0x3FF;

bool IsBottomCommand(unsigned command) {
    switch (command) {
        case IDM_BOTTOM_MINIMAL:
        case IDM_BOTTOM_HALF:
        case IDM_BOTTOM_THIRD:
        case IDM_BOTTOM_QUARTER:
        case IDM_BOTTOM_TWO_THIRDS:
        case IDM_BOTTOM_THREE_QUARTERS:
            return true;
        default:
            return false;
    }
}

// Moves view by rows without painting; repaints with code when it moved and
// keeps the current bar in step either way.
void MovePane(HWND window, TextView* view, int32_t rows, uint32_t code) {
    if (ScrollTextView(view, rows, false, true) == 3) RepaintPanes(window, code);
    UpdateScrollBar(CurrentBar());
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    TextView* view = CurrentPaneView();
    int32_t rows = 0;
    KeyAction action =
        KeyMove(static_cast<unsigned>(key), view ? view->paintedRows : 0, view ? view->firstRow : 0,
                view ? view->lastPageStart : 0, Reader().flags, &rows);
    switch (action) {
        case KeyAction::Other:
            return 1;
        case KeyAction::Search:
            // Repeating the stored search belongs to the search, which is
            // not part of the reader yet.
            return 0;
        case KeyAction::PreviousArticle:
            PreviousArticle(window);
            return 0;
        case KeyAction::NextArticle:
            NextArticle(window);
            return 0;
        case KeyAction::Scroll:
            if (view)
                MovePane(window, view, rows,
                         view == Reader().upperView ? kRepaintUpperPane : kRepaintLowerPane);
            return 0;
    }
    return 0;
}

LRESULT OnVScroll(HWND window, WPARAM wParam, LPARAM lParam) {
    ReaderState& r = Reader();
    TextView* view;
    uint32_t code;
    if (reinterpret_cast<HWND>(lParam) == LowerBar() && LowerBar()) {
        view = r.lowerView;
        code = kRepaintFromLowerBar;
    } else {
        view = r.upperView;
        code = kRepaintUpperPane;
    }
    MakePaneCurrent(view);
    int32_t rows = 0;
    if (view)
        rows = ScrollBarRows(LOWORD(wParam), HIWORD(wParam), view->paintedRows, view->firstRow,
                             view->lastPageStart);
    if (rows != 0 && ScrollTextView(view, rows, false, true) == 3) RepaintPanes(window, code);
    DefWindowProcW(window, WM_VSCROLL, wParam, lParam);
    if (rows != 0) UpdateScrollBar(CurrentBar());
    return 1;
}

void OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam) {
    ReaderState& r = Reader();
    int32_t rows = WheelRows(static_cast<int16_t>(HIWORD(wParam)));
    POINT origin{0, 0};
    RECT toolbar;
    if (r.toolbar && GetWindowRect(static_cast<HWND>(r.toolbar), &toolbar)) {
        origin.x = toolbar.left;
        origin.y = toolbar.top;
    } else {
        ClientToScreen(window, &origin);
    }
    int32_t x = static_cast<int16_t>(LOWORD(lParam)) - origin.x;
    int32_t y = static_cast<int16_t>(HIWORD(lParam)) - origin.y;
    TextView* view;
    uint32_t code;
    if (HitPane(r.upperView, x, y)) {
        view = r.upperView;
        code = kRepaintUpperPane;
    } else if (HitPane(r.lowerView, x, y)) {
        view = r.lowerView;
        code = kRepaintLowerPane;
    } else {
        return;
    }
    MakePaneCurrent(view);
    MovePane(window, view, rows, code);
}

void OnBottomCommand(HWND window, unsigned command) {
    int32_t code = static_cast<int32_t>(command) - IDM_BOTTOM_BASE;
    if (Reader().bottomSection == code) return;
    Reader().bottomSection = code;
    LayoutPanes(window, kLayoutReuseSize);
    RepaintPanes(window, kRepaintCleared);
    CheckMenuRadioItem(GetMenu(window), IDM_BOTTOM_MINIMAL, IDM_BOTTOM_THREE_QUARTERS, command, MF_BYCOMMAND);
}

}  // namespace

void ApplyFontToPanes() {
    ReaderState& r = Reader();
    if (r.quitting) return;
    if (r.upperView) SetTextViewFont(r.upperView, r.font);
    if (r.lowerView) SetTextViewFont(r.lowerView, r.font);
}

int UpdateMenuCheck(HMENU menu, int mode, unsigned command, int state) {
    int on;
    if (mode == kMenuCheckToggle) {
        UINT present = GetMenuState(menu, command, MF_BYCOMMAND);
        on = (present != static_cast<UINT>(-1) && (present & MF_CHECKED)) ? 0 : 1;
    } else {
        on = state ? 1 : 0;
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    info.fState = on ? MFS_CHECKED : MFS_UNCHECKED;
    SetMenuItemInfoW(menu, command, FALSE, &info);
    return on;
}

void SyncReverseCheck(HWND window, int mode) {
    ReaderState& r = Reader();
    int on = UpdateMenuCheck(GetMenu(window), mode, IDM_REVERSE, (r.flags & kFlagReverse) ? 1 : 0);
    if (on)
        r.flags |= kFlagReverse;
    else
        r.flags &= ~kFlagReverse;
}

int HandleCommand(HWND window, unsigned command) {
    if (IsBottomCommand(command)) {
        OnBottomCommand(window, command);
        return 0;
    }
    switch (command) {
        case IDM_NEXT_ARTICLE:
            NextArticle(window);
            break;
        case IDM_PREVIOUS_ARTICLE:
            PreviousArticle(window);
            break;
        case IDM_REVERSE:
            SyncReverseCheck(window, kMenuCheckToggle);
            RepaintPanes(window, kRepaintAll);
            break;
        case IDM_CHECK_UPDATES:
            CheckForUpdates(window);
            break;
        case IDM_ABOUT:
            ShowAboutDialog(window);
            break;
        case IDM_EXIT:
            DestroyWindow(window);
            break;
        case IDM_FONT:
            if (RunFontDialog(window)) ApplyFontToPanes();
            break;
        case IDM_COPY:
        case IDM_APPEND:
            CopyCurrentPane(window, command == IDM_APPEND);
            break;
        case IDM_PRINT:
            PrintCurrentPane(window);
            break;
        default:
            return 1;
    }
    return 0;
}

LRESULT CALLBACK ReaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ReaderState& r = Reader();
    // After save-and-quit (out of memory) the views are released: only the
    // platform's own handling until the loop takes the quit message.
    if (r.quitting && message != WM_DESTROY) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_CREATE:
            CreateToolbarAndPanes(window);
            SyncReverseCheck(window, kMenuCheckSet);
            return 0;
        case WM_DESTROY:
            TraceMarker("quit");
            ReleasePaneDc(window);
            if (r.toolbar) DestroyWindow(static_cast<HWND>(r.toolbar));
            r.toolbar = nullptr;
            if (!r.quitting) {
                SaveWindowPlacement(window);
                SaveSettingsAndQuit();
            } else {
                PostQuitMessage(0);
            }
            return 0;
        case WM_SIZE:
            LayoutPanes(window, static_cast<uint32_t>(lParam));
            return 0;
        case WM_PAINT:
            PaintPanes(reinterpret_cast<HDC>(wParam), window, kRepaintWindow);
            return 0;
        case WM_HELP:
            ShowAboutDialog(window);
            return 0;
        case WM_KEYDOWN:
            return OnKeyDown(window, wParam);
        case WM_COMMAND: {
            int notHandled = HandleCommand(window, LOWORD(wParam));
            TraceMarker("command %u", static_cast<unsigned>(LOWORD(wParam)));
            if (notHandled == 0) return 0;
            break;
        }
        case WM_VSCROLL:
            return OnVScroll(window, wParam, lParam);
        case WM_LBUTTONDOWN:
            HandleClick(window, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_MOUSEWHEEL:
            OnMouseWheel(window, wParam, lParam);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
