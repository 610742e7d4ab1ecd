#include "app/panes_win32.h"

#include <algorithm>

#include "app/navigation.h"
#include "app/trace_win32.h"
#include "resources/app_ids.h"
#include "view/text_view.h"

namespace {

constexpr COLORREF kLowerFill = RGB(248, 255, 255);
constexpr COLORREF kBandGreen = RGB(0, 128, 0);

HWND Hwnd(void* p) {
    return static_cast<HWND>(p);
}

// After save-and-quit the views are gone; nothing here may touch them.
bool Alive(const ReaderWindow& reader) {
    return !reader.session.quitting;
}

void RepaintHook(void* context, uint32_t flags) {
    RepaintPanes(*static_cast<ReaderWindow*>(context), flags);
}

void UpdateBarsHook(void* context) {
    UpdateBothScrollBars(*static_cast<ReaderWindow*>(context));
}

void ArticleChangedHook(void* context) {
    ReaderWindow& reader = *static_cast<ReaderWindow*>(context);
    SyncBookmarkCheck(reader, kMenuCheckSet);
    TraceMarker("article %u", static_cast<unsigned>(reader.session.lesson));
}

void InstallSessionHooks(ReaderWindow& reader) {
    SessionHooks& hooks = reader.session.hooks;
    hooks.context = &reader;
    hooks.repaint = RepaintHook;
    hooks.updateBothBars = UpdateBarsHook;
    hooks.articleChanged = ArticleChangedHook;
    hooks.owner = reader.mainWindow;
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

int32_t ToolbarHeight(const ReaderWindow& reader) {
    RECT r;
    if (!reader.toolbar || !GetWindowRect(reader.toolbar, &r)) return 0;
    return r.bottom - r.top;
}

HWND UpperBar(const ReaderWindow& reader) {
    return Hwnd(reader.panes.upperBar);
}
HWND LowerBar(const ReaderWindow& reader) {
    return Hwnd(reader.panes.lowerBar);
}
HWND CurrentBar(const ReaderWindow& reader) {
    return Hwnd(reader.panes.currentBar);
}

void MakePaneCurrent(ReaderWindow& reader, TextView* view) {
    PaneLayout& p = reader.panes;
    reader.session.currentView = view;
    p.currentBar = (view && view == reader.session.lowerView) ? p.lowerBar : p.upperBar;
}

int CreatePanes(ReaderWindow& reader) {
    ReaderSession& s = reader.session;
    HWND mainWindow = reader.mainWindow;
    InstallSessionHooks(reader);
    reader.paneDc = GetDC(mainWindow);
    reader.surface.set_dc(reader.paneDc);
    RECT client{};
    GetClientRect(mainWindow, &client);
    PaneEdges edges = InitialPaneEdges(client.right - client.left, client.bottom - client.top,
                                       reader.toolbar != nullptr, ToolbarHeight(reader), s.gutter);
    CreateLowerPaneAndBars(reader, reader.paneDc, edges);
    Rect rect = ToRect(edges);
    s.upperView = reader.paneDc ? CreateTextView(&reader.surface, &rect, s.font, kPaneCapacity) : nullptr;
    if (!s.upperView) return 1;
    ApplyDisplayMode(&s);
    LoadStartupPair(s);
    if (s.upperView->text) TraceMarker("article %u", static_cast<unsigned>(s.lesson));
    return 0;
}

void CreateLowerPaneAndBars(ReaderWindow& reader, HDC dc, const PaneEdges& rect) {
    ReaderSession& s = reader.session;
    PaneLayout& p = reader.panes;
    HWND mainWindow = reader.mainWindow;
    p.lowerLeft = rect.left;
    p.paneRight = rect.right;
    // A stored code that is no fraction would divide by zero later.
    s.bottomSection = UsableFractionCode(s.bottomSection);
    CheckMenuRadioItem(GetMenu(mainWindow), IDM_BOTTOM_MINIMAL, IDM_BOTTOM_THREE_QUARTERS,
                       IDM_BOTTOM_BASE + s.bottomSection, MF_BYCOMMAND);
    Rect lower{p.lowerLeft, p.bandTop, p.paneRight, p.lowerBottom};
    s.lowerView = dc ? CreateTextView(&reader.surface, &lower, s.font, kPaneCapacity) : nullptr;
    if (!s.lowerView) return;
    ApplyDisplayMode(&s);
    const DWORD style = WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_LEFTALIGN;
    HWND lowerBar = CreateWindowExW(0, L"SCROLLBAR", L"Top", style, p.paneRight, p.bandTop, CW_USEDEFAULT,
                                    CW_USEDEFAULT, mainWindow, nullptr, reader.instance, nullptr);
    HWND upperBar = CreateWindowExW(0, L"SCROLLBAR", L"Bottom", style, p.paneRight, p.bandTop, CW_USEDEFAULT,
                                    CW_USEDEFAULT, mainWindow, nullptr, reader.instance, nullptr);
    p.lowerBar = lowerBar;
    p.upperBar = upperBar;
    p.currentBar = upperBar;
    if (upperBar) {
        reader.previousBarProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(upperBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScrollBarProc)));
    }
    if (lowerBar) {
        LONG_PTR previous =
            SetWindowLongPtrW(lowerBar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScrollBarProc));
        if (!reader.previousBarProc) reader.previousBarProc = reinterpret_cast<WNDPROC>(previous);
    }
}

LRESULT CALLBACK ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    ReaderWindow* reader = ReaderWindowOf(bar);
    if (!reader) return DefWindowProcW(bar, message, wParam, lParam);
    if (message == WM_VSCROLL && reader->mainWindow)
        SendMessageW(reader->mainWindow, WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(bar));
    if (!reader->previousBarProc) return 0;
    return CallWindowProcW(reader->previousBarProc, bar, message, wParam, lParam);
}

void LayoutPanes(ReaderWindow& reader, uint32_t size) {
    ReaderSession& s = reader.session;
    PaneLayout& p = reader.panes;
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
    const int32_t g = s.gutter;
    RECT outer{};
    if (GetWindowRect(reader.mainWindow, &outer)) {
        if (outer.bottom - outer.top > 2 * g) {
            outer.top += g;
            outer.bottom -= 2 * g;
        }
        if (outer.right - outer.left > 2 * g) {
            outer.left += g;
            outer.right -= 2 * g;
        }
        reader.dialogWidth = outer.right - outer.left;
        reader.dialogHeight = outer.bottom - outer.top;
    }
    if (!Alive(reader) || !s.upperView) return;
    TraceMarker("layout %d %d", width, height);
    const bool hasToolbar = reader.toolbar != nullptr;
    const int32_t toolbarHeight = ToolbarHeight(reader);
    LayoutSize(&width, &height, hasToolbar, toolbarHeight, g);
    if (hasToolbar) MoveWindow(reader.toolbar, 0, 0, std::max(0, width), toolbarHeight, TRUE);
    SplitPanes(reader, &width, &height);
    ResizeTextView(s.upperView, width, height);
    UpdateBothScrollBars(reader);
}

void SplitPanes(ReaderWindow& reader, int32_t* width, int32_t* height) {
    ReaderSession& s = reader.session;
    PaneLayout& p = reader.panes;
    const int32_t g = s.gutter;
    const int32_t sw = GetSystemMetrics(SM_CXVSCROLL);
    PaneSplit split =
        SplitPaneGeometry(*width, *height, s.upperView->top, p.lowerLeft, g, sw, s.bottomSection);
    p.paneRight = split.paneRight;
    p.lowerBottom = split.lowerBottom;
    p.bandTop = split.bandTop;
    *width = split.upperWidth;
    *height = split.upperHeight;
    TextView* lower = s.lowerView;
    if (lower) {
        lower->top = split.lowerTop;
        ResizeTextView(lower, split.lowerWidth, split.lowerHeight);
    }
    MoveBar(UpperBar(reader), split.upperBar.x, split.upperBar.y, split.upperBar.width, split.upperBar.height);
    MoveBar(LowerBar(reader), split.lowerBarX, split.lowerBarY, split.lowerBarWidth,
            LowerBarHeight(lower ? lower->height : 0, g));
}

void PaintPanes(ReaderWindow& reader, HDC dc, uint32_t flags) {
    HWND window = reader.mainWindow;
    PAINTSTRUCT ps;
    HDC target = dc ? dc : BeginPaint(window, &ps);
    if (Alive(reader) && target) {
        ReaderSession& s = reader.session;
        if (flags & kPaintClearClient) {
            RECT client{};
            GetClientRect(window, &client);
            if (reader.toolbar) client.top += ToolbarHeight(reader) - 1;
            FillRect(target, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        if ((flags & kPaintUpper) && s.upperView) PaintTextView(s.upperView, (flags & kPaintEraseUpper) != 0);
        if (flags & kPaintLower) PaintLowerSection(reader, target);
        TraceMarker("painted 0x%03X", static_cast<unsigned>(flags));
        if (reader.paintObserver) reader.paintObserver(flags);
    }
    if (!dc) EndPaint(window, &ps);
}

void PaintLowerSection(ReaderWindow& reader, HDC dc) {
    ReaderSession& s = reader.session;
    PaneLayout& p = reader.panes;
    const int32_t g = s.gutter;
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
    TextView* lower = s.lowerView;
    if (lower && lower->dc) {
        int oldMode = lower->dc->SetBackMode(kBkTransparent);
        PaintTextView(lower, false);
        if (oldMode) lower->dc->SetBackMode(oldMode);
    }
}

void RepaintPanes(ReaderWindow& reader, uint32_t flags) {
    HWND window = reader.mainWindow;
    if (!window || !Alive(reader)) return;
    HDC dc = GetDC(window);
    if (dc) {
        PaintPanes(reader, dc, flags);
        ReleaseDC(window, dc);
    }
    UpdateBothScrollBars(reader);
}

void UpdateScrollBar(ReaderWindow& reader, HWND bar, const TextView* view) {
    if (!Alive(reader) || !bar || !view || !ScrollBarsFollow(reader.session.flags)) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = view->lastPageStart;
    info.nPos = view->firstRow;
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

void UpdateCurrentScrollBar(ReaderWindow& reader) {
    UpdateScrollBar(reader, CurrentBar(reader), CurrentPaneView(reader.session));
}

void UpdateBothScrollBars(ReaderWindow& reader) {
    if (!Alive(reader)) return;
    UpdateScrollBar(reader, UpperBar(reader), reader.session.upperView);
    UpdateScrollBar(reader, LowerBar(reader), reader.session.lowerView);
}

void HandleClick(ReaderWindow& reader, int32_t x, int32_t y) {
    if (!Alive(reader) || !reader.session.upperView) return;
    if (ClickScroll(reader, reader.session.upperView, x, y, true) == 0) ClickLower(reader, x, y);
}

void ClickLower(ReaderWindow& reader, int32_t x, int32_t y) {
    if (ClickScroll(reader, reader.session.lowerView, x, y, false) == 1) RepaintPanes(reader, kPaintLower);
}

int ClickScroll(ReaderWindow& reader, TextView* view, int32_t x, int32_t y, bool paint) {
    if (!Alive(reader) || !HitPane(view, reader.session.gutter, x, y)) return 0;
    MakePaneCurrent(reader, view);
    const uint32_t flags = reader.session.flags;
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
    UpdateCurrentScrollBar(reader);
    return 1;
}

void ReleasePaneDc(ReaderWindow& reader) {
    if (reader.paneDc) ReleaseDC(reader.mainWindow, reader.paneDc);
    reader.paneDc = nullptr;
    // The views outlive the dc until save-and-quit; their font releases must
    // not draw on a dc that went back to the system.
    reader.surface.set_dc(nullptr);
}
