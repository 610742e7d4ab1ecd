#include "app/panes_win32.h"

#include <algorithm>

#include "app/navigation.h"
#include "app/trace_win32.h"
#include "resources/app_ids.h"
#include "settings/reader_state.h"
#include "view/gdi_surface_win32.h"
#include "view/text_view.h"

namespace {

HDC g_paneDc = nullptr;
PaintObserver g_paintObserver = nullptr;
GdiSurface g_surface(nullptr);

constexpr COLORREF kLowerFill = RGB(248, 255, 255);
constexpr COLORREF kBandGreen = RGB(0, 128, 0);

HWND Hwnd(void* p) {
    return static_cast<HWND>(p);
}

// After SaveSettingsAndQuit the views are gone; nothing here may touch them.
bool Alive() {
    return !Reader().quitting;
}

void RepaintHook(void* window, uint32_t flags) {
    RepaintPanes(Hwnd(window), flags);
}

void ArticleChangedHook(void*) {
    TraceMarker("article %u", static_cast<unsigned>(Reader().lesson));
}

void InstallNavigationHooks() {
    NavigationHooks hooks{};
    hooks.repaint = RepaintHook;
    hooks.updateBothBars = UpdateBothScrollBars;
    hooks.articleChanged = ArticleChangedHook;
    SetNavigationHooks(hooks);
}

Rect ToRect(const PaneEdges& e) {
    return Rect{e.left, e.top, e.right, e.bottom};
}

void MoveBar(HWND bar, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!bar) return;
    // A minimised window reports a client of 0 x 0, which leaves nothing to
    // give; never hand the control a negative size.
    MoveWindow(bar, x, y, std::max(0, width), std::max(0, height), TRUE);
}

}  // namespace

void SetPaintObserver(PaintObserver observer) {
    g_paintObserver = observer;
}

int32_t ToolbarHeight() {
    HWND toolbar = Hwnd(Reader().toolbar);
    RECT r;
    if (!toolbar || !GetWindowRect(toolbar, &r)) return 0;
    return r.bottom - r.top;
}

TextView* CurrentPaneView() {
    if (!Alive()) return nullptr;
    return Panes().currentView ? Panes().currentView : Reader().upperView;
}

HWND UpperBar() {
    return Hwnd(Panes().upperBar);
}
HWND LowerBar() {
    return Hwnd(Panes().lowerBar);
}
HWND CurrentBar() {
    return Hwnd(Panes().currentBar);
}

void MakePaneCurrent(TextView* view) {
    PaneLayout& p = Panes();
    p.currentView = view;
    p.currentBar = (view && view == Reader().lowerView) ? p.lowerBar : p.upperBar;
}

int CreatePanes(HWND mainWindow) {
    ReaderState& r = Reader();
    InstallNavigationHooks();
    g_paneDc = GetDC(mainWindow);
    g_surface.set_dc(g_paneDc);
    RECT client{};
    GetClientRect(mainWindow, &client);
    PaneEdges edges = InitialPaneEdges(client.right - client.left, client.bottom - client.top,
                                       r.toolbar != nullptr, ToolbarHeight(), r.gutter);
    CreateLowerPaneAndBars(mainWindow, g_paneDc, edges);
    Rect rect = ToRect(edges);
    r.upperView = g_paneDc ? CreateTextView(&g_surface, &rect, r.font, kPaneCapacity) : nullptr;
    if (!r.upperView) return 1;
    LoadStartupPair(mainWindow);
    if (r.upperView->text) TraceMarker("article %u", static_cast<unsigned>(r.lesson));
    return 0;
}

void CreateLowerPaneAndBars(HWND mainWindow, HDC dc, const PaneEdges& rect) {
    ReaderState& r = Reader();
    PaneLayout& p = Panes();
    p.lowerLeft = rect.left;
    p.paneRight = rect.right;
    // A stored code that is no fraction would divide by zero later.
    r.bottomSection = UsableFractionCode(r.bottomSection);
    CheckMenuRadioItem(GetMenu(mainWindow), IDM_BOTTOM_MINIMAL, IDM_BOTTOM_THREE_QUARTERS,
                       IDM_BOTTOM_BASE + r.bottomSection, MF_BYCOMMAND);
    Rect lower{p.lowerLeft, p.bandTop, p.paneRight, p.lowerBottom};
    r.lowerView = dc ? CreateTextView(&g_surface, &lower, r.font, kPaneCapacity) : nullptr;
    if (!r.lowerView) return;
    HINSTANCE instance = static_cast<HINSTANCE>(r.instance);
    const DWORD style = WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_LEFTALIGN;
    HWND lowerBar = CreateWindowExW(0, L"SCROLLBAR", L"Top", style, p.paneRight, p.bandTop, CW_USEDEFAULT,
                                    CW_USEDEFAULT, mainWindow, nullptr, instance, nullptr);
    HWND upperBar = CreateWindowExW(0, L"SCROLLBAR", L"Bottom", style, p.paneRight, p.bandTop, CW_USEDEFAULT,
                                    CW_USEDEFAULT, mainWindow, nullptr, instance, nullptr);
    p.lowerBar = lowerBar;
    p.upperBar = upperBar;
    p.currentBar = upperBar;
    if (upperBar) {
        p.previousBarProc = reinterpret_cast<void*>(
            SetWindowLongPtrW(upperBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScrollBarProc)));
    }
    if (lowerBar) {
        LONG_PTR previous =
            SetWindowLongPtrW(lowerBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScrollBarProc));
        if (!p.previousBarProc) p.previousBarProc = reinterpret_cast<void*>(previous);
    }
}

LRESULT CALLBACK ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL && Reader().mainWindow)
        SendMessageW(Hwnd(Reader().mainWindow), WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(bar));
    WNDPROC previous = reinterpret_cast<WNDPROC>(Panes().previousBarProc);
    if (!previous) return 0;
    return CallWindowProcW(previous, bar, message, wParam, lParam);
}

void LayoutPanes(HWND mainWindow, uint32_t size) {
    ReaderState& r = Reader();
    PaneLayout& p = Panes();
    int32_t width, height;
    if (size == kLayoutReuseSize) {
        width = p.lastWidth;
        height = p.lastHeight;
    } else {
        width = LOWORD(size);
        height = HIWORD(size);
        p.lastWidth = width;
        p.lastHeight = height;
    }
    const int32_t g = r.gutter;
    RECT outer{};
    if (GetWindowRect(mainWindow, &outer)) {
        if (outer.bottom - outer.top > 2 * g) {
            outer.top += g;
            outer.bottom -= 2 * g;
        }
        if (outer.right - outer.left > 2 * g) {
            outer.left += g;
            outer.right -= 2 * g;
        }
        p.dialogWidth = outer.right - outer.left;
        p.dialogHeight = outer.bottom - outer.top;
    }
    if (!Alive() || !r.upperView) return;
    TraceMarker("layout %d %d", width, height);
    const bool hasToolbar = r.toolbar != nullptr;
    const int32_t toolbarHeight = ToolbarHeight();
    LayoutSize(&width, &height, hasToolbar, toolbarHeight, g);
    if (hasToolbar) MoveWindow(Hwnd(r.toolbar), 0, 0, std::max(0, width), toolbarHeight, TRUE);
    SplitPanes(&width, &height);
    ResizeTextView(r.upperView, width, height);
    UpdateBothScrollBars();
}

void SplitPanes(int32_t* width, int32_t* height) {
    ReaderState& r = Reader();
    PaneLayout& p = Panes();
    const int32_t g = r.gutter;
    const int32_t sw = GetSystemMetrics(SM_CXVSCROLL);
    PaneSplit s = SplitPaneGeometry(*width, *height, r.upperView->top, p.lowerLeft, g, sw, r.bottomSection);
    p.paneRight = s.paneRight;
    p.lowerBottom = s.lowerBottom;
    p.bandTop = s.bandTop;
    *width = s.upperWidth;
    *height = s.upperHeight;
    TextView* lower = r.lowerView;
    if (lower) {
        lower->top = s.lowerTop;
        ResizeTextView(lower, s.lowerWidth, s.lowerHeight);
    }
    MoveBar(UpperBar(), s.upperBar.x, s.upperBar.y, s.upperBar.width, s.upperBar.height);
    MoveBar(LowerBar(), s.lowerBarX, s.lowerBarY, s.lowerBarWidth,
            LowerBarHeight(lower ? lower->height : 0, g));
}

void PaintPanes(HDC dc, HWND window, uint32_t flags) {
    PAINTSTRUCT ps;
    HDC target = dc ? dc : BeginPaint(window, &ps);
    if (Alive() && target) {
        ReaderState& r = Reader();
        if (flags & kPaintClearClient) {
            RECT client{};
            GetClientRect(window, &client);
            if (r.toolbar) client.top += ToolbarHeight() - 1;
            FillRect(target, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        if ((flags & kPaintUpper) && r.upperView) PaintTextView(r.upperView, (flags & kPaintEraseUpper) != 0);
        if (flags & kPaintLower) PaintLowerSection(target);
        TraceMarker("painted 0x%03X", static_cast<unsigned>(flags));
        if (g_paintObserver) g_paintObserver(flags);
    }
    if (!dc) EndPaint(window, &ps);
}

void PaintLowerSection(HDC dc) {
    ReaderState& r = Reader();
    PaneLayout& p = Panes();
    const int32_t g = r.gutter;
    const int32_t sw = GetSystemMetrics(SM_CXVSCROLL);
    HPEN fillPen = CreatePen(PS_SOLID, 1, kLowerFill);
    HBRUSH fillBrush = CreateSolidBrush(kLowerFill);
    HGDIOBJ oldPen = SelectObject(dc, fillPen ? static_cast<HGDIOBJ>(fillPen) : GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush =
        SelectObject(dc, fillBrush ? static_cast<HGDIOBJ>(fillBrush) : GetStockObject(WHITE_BRUSH));
    Rectangle(dc, p.lowerLeft - g, p.bandTop + 2, p.paneRight + g, p.lowerBottom + 2 * g);
    HPEN bandPen = CreatePen(PS_SOLID, 1, kBandGreen);
    if (bandPen) SelectObject(dc, bandPen);
    Rectangle(dc, p.lowerLeft - g, p.bandTop, p.paneRight + g + sw, p.bandTop + 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (fillPen) DeleteObject(fillPen);
    if (fillBrush) DeleteObject(fillBrush);
    if (bandPen) DeleteObject(bandPen);
    TextView* lower = r.lowerView;
    if (lower && lower->dc) {
        int oldMode = lower->dc->SetBackMode(kBkTransparent);
        PaintTextView(lower, false);
        if (oldMode) lower->dc->SetBackMode(oldMode);
    }
}

void RepaintPanes(HWND window, uint32_t flags) {
    if (!window) window = Hwnd(Reader().mainWindow);
    if (!window || !Alive()) return;
    HDC dc = GetDC(window);
    if (dc) {
        PaintPanes(dc, window, flags);
        ReleaseDC(window, dc);
    }
    UpdateBothScrollBars();
}

void UpdateScrollBar(HWND bar) {
    if (!Alive() || !bar || !ScrollBarsFollow(Reader().flags)) return;
    TextView* view = CurrentPaneView();
    if (!view) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = view->lastPageStart;
    info.nPos = view->firstRow;
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

void UpdateBothScrollBars() {
    if (!Alive()) return;
    PaneLayout& p = Panes();
    TextView* remembered = p.currentView;
    p.currentView = Reader().upperView;
    UpdateScrollBar(UpperBar());
    p.currentView = Reader().lowerView;
    UpdateScrollBar(LowerBar());
    p.currentView = remembered;
}

void HandleClick(HWND mainWindow, int32_t x, int32_t y) {
    if (!Alive() || !Reader().upperView) return;
    if (ClickScroll(mainWindow, Reader().upperView, x, y, true) == 0) ClickLower(mainWindow, x, y);
}

void ClickLower(HWND mainWindow, int32_t x, int32_t y) {
    if (ClickScroll(mainWindow, Reader().lowerView, x, y, false) == 1) RepaintPanes(mainWindow, kPaintLower);
}

int ClickScroll(HWND, TextView* view, int32_t x, int32_t y, bool paint) {
    if (!Alive() || !HitPane(view, x, y)) return 0;
    MakePaneCurrent(view);
    const uint32_t flags = Reader().flags;
    if (!(flags & kFlagClickScroll)) return 0;
    int32_t middle, coordinate;
    if (flags & kFlagClickVertical) {
        middle = view->top + view->height / 2;
        coordinate = y;
    } else {
        middle = view->left + view->width / 2;
        coordinate = x;
    }
    ScrollTextView(view, ClickRows(view->paintedRows, flags, coordinate, middle), paint, true);
    UpdateScrollBar(CurrentBar());
    return 1;
}

void ReleasePaneDc(HWND mainWindow) {
    if (g_paneDc) ReleaseDC(mainWindow, g_paneDc);
    g_paneDc = nullptr;
    // The views outlive the dc until SaveSettingsAndQuit; their font
    // releases must not draw on a dc that went back to the system.
    g_surface.set_dc(nullptr);
}
