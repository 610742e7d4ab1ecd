#include "app/panes_win32.h"

#include <algorithm>
#include <initializer_list>

#include "app/follow_win32.h"
#include "app/navigation.h"
#include "app/startup_win32.h"
#include "app/trace_win32.h"
#include "resources/app_ids.h"
#include "view/gdi_surface_win32.h"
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

// The client area below the toolbar's last row, split at the band: the
// upper area is white with the upper pane, the lower one holds the band,
// the near-white fill and the lower pane. Together they are what a paint
// covers; the toolbar and the scroll bars paint themselves.
struct PaintAreas {
    RECT client;
    int32_t top;
    RECT upper;
    RECT lower;
};

PaintAreas AreasOf(const ReaderWindow& reader) {
    PaintAreas a{};
    GetClientRect(reader.mainWindow, &a.client);
    const int32_t height = a.client.bottom;
    // Where the white fill of code 0x200 starts.
    a.top = reader.toolbar ? std::clamp<int32_t>(ToolbarHeight(reader) - 1, 0, height) : 0;
    const int32_t split = std::clamp<int32_t>(reader.panes.bandTop, a.top, height);
    a.upper = RECT{0, a.top, a.client.right, split};
    a.lower = RECT{0, split, a.client.right, height};
    return a;
}

void CutArea(HRGN region, const RECT& r) {
    HRGN part = CreateRectRgnIndirect(&r);
    if (!part) return;
    CombineRgn(region, region, part, RGN_DIFF);
    DeleteObject(part);
}

void JoinArea(HRGN region, const RECT& r) {
    HRGN part = CreateRectRgnIndirect(&r);
    if (!part) return;
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
}

// The rectangles of the visible children (toolbar, scroll bars), in client
// coordinates.
template <typename Visit>
void ForEachChild(HWND window, Visit visit) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r;
        if (!GetWindowRect(child, &r)) continue;
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        visit(r);
    }
}

// The children keep their own pixels.
void SubtractChildren(HWND window, HRGN region) {
    ForEachChild(window, [region](const RECT& r) { CutArea(region, r); });
}

bool EnsurePaneBuffer(ReaderWindow& reader, int32_t width, int32_t height) {
    PaneBuffer& b = reader.paneBuffer;
    if (b.disabled || width <= 0 || height <= 0 || !reader.paneDc) return false;
    if (b.dc && b.width == width && b.height == height) return true;
    HBITMAP bitmap = CreateCompatibleBitmap(reader.paneDc, width, height);
    if (!bitmap) {
        ReleasePaneBuffer(&b);
        return false;
    }
    if (!b.dc) {
        b.dc = CreateCompatibleDC(reader.paneDc);
        if (!b.dc) {
            DeleteObject(bitmap);
            return false;
        }
    }
    // The last picture comes along (a resize shows it until the new one is
    // painted), on white where the bitmap grew.
    HDC copy = b.bitmap ? CreateCompatibleDC(reader.paneDc) : nullptr;
    HGDIOBJ previous = copy ? SelectObject(copy, bitmap) : nullptr;
    if (previous) {
        RECT all{0, 0, width, height};
        FillRect(copy, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        BitBlt(copy, 0, 0, std::min(width, b.width), std::min(height, b.height), b.dc, 0, 0, SRCCOPY);
        SelectObject(copy, previous);
    }
    if (copy) DeleteDC(copy);
    HGDIOBJ replaced = SelectObject(b.dc, bitmap);
    if (!b.firstBitmap) b.firstBitmap = replaced;
    if (b.bitmap) DeleteObject(b.bitmap);
    b.bitmap = bitmap;
    b.width = width;
    b.height = height;
    return true;
}

// The views paint on a surface over the canvas (the bitmap's dc, or the
// window's); their own surface stays on the window's dc.
void DrawPanes(ReaderWindow& reader, HDC canvas, uint32_t flags, const PaintAreas& areas) {
    ReaderSession& s = reader.session;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    GdiSurface surface(canvas);
    if (flags & kPaintClearClient) {
        RECT r = areas.client;
        r.top = areas.top;
        FillRect(canvas, &r, white);
    }
    // Each area is drawn whole, from its background up, so what reaches the
    // window never depends on what the window showed before.
    if (flags & kPaintUpper) {
        FillRect(canvas, &areas.upper, white);
        if (s.upperView) PaintTextViewOn(s.upperView, &surface, (flags & kPaintEraseUpper) != 0);
    }
    if (flags & kPaintLower) {
        FillRect(canvas, &areas.lower, white);
        PaintLowerSection(reader, canvas, &surface);
    }
}

// One blit of what this paint drew, leaving the children alone.
void BlitPainted(ReaderWindow& reader, HDC target, uint32_t flags, const PaintAreas& areas) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region) return;
    if (flags & kPaintClearClient) JoinArea(region, RECT{0, areas.top, areas.client.right, areas.client.bottom});
    if (flags & kPaintUpper) JoinArea(region, areas.upper);
    if (flags & kPaintLower) JoinArea(region, areas.lower);
    SubtractChildren(reader.mainWindow, region);
    RECT box;
    if (GetRgnBox(region, &box) != NULLREGION) {
        ExtSelectClipRgn(target, region, RGN_AND);
        BitBlt(target, box.left, box.top, box.right - box.left, box.bottom - box.top, reader.paneBuffer.dc,
               box.left, box.top, SRCCOPY);
        SelectClipRgn(target, nullptr);
    }
    DeleteObject(region);
}

// Draws the areas of flags, into the bitmap when there is one and then onto
// target in one blit, or straight onto target without one.
void DrawAndBlit(ReaderWindow& reader, HDC target, uint32_t flags) {
    const PaintAreas areas = AreasOf(reader);
    if (EnsurePaneBuffer(reader, areas.client.right, areas.client.bottom)) {
        DrawPanes(reader, reader.paneBuffer.dc, flags, areas);
        BlitPainted(reader, target, flags, areas);
        return;
    }
    // Straight onto the window, around the children as the blit goes.
    HRGN outside = CreateRectRgnIndirect(&areas.client);
    if (outside) {
        SubtractChildren(reader.mainWindow, outside);
        ExtSelectClipRgn(target, outside, RGN_AND);
        DeleteObject(outside);
    }
    DrawPanes(reader, target, flags, areas);
    if (outside) SelectClipRgn(target, nullptr);
}

}  // namespace

void ReleasePaneBuffer(PaneBuffer* buffer) {
    if (!buffer) return;
    if (buffer->dc && buffer->firstBitmap) SelectObject(buffer->dc, buffer->firstBitmap);
    if (buffer->bitmap) DeleteObject(buffer->bitmap);
    if (buffer->dc) DeleteDC(buffer->dc);
    buffer->dc = nullptr;
    buffer->bitmap = nullptr;
    buffer->firstBitmap = nullptr;
    buffer->width = 0;
    buffer->height = 0;
}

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

void ShowLowerPane(ReaderWindow& reader, bool shown) {
    PaneLayout& p = reader.panes;
    p.lowerHidden = !shown;
    if (HWND bar = LowerBar(reader)) ShowWindow(bar, shown ? SW_SHOWNA : SW_HIDE);
    // Keys must not move a pane that is not shown.
    if (!shown && reader.session.currentView == reader.session.lowerView)
        MakePaneCurrent(reader, reader.session.upperView);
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
    // The toolbar spans the client, as a toolbar sizes itself anyway: a
    // narrower one would leave a strip it paints only now and then.
    if (hasToolbar) MoveWindow(reader.toolbar, 0, 0, std::max(0, width), toolbarHeight, TRUE);
    LayoutSize(&width, &height, hasToolbar, toolbarHeight, g);
    SplitPanes(reader, &width, &height);
    ResizeTextView(s.upperView, width, height);
    UpdateBothScrollBars(reader);
    // A new size is painted at once rather than when WM_PAINT comes round:
    // the platform shows the resized window in between (during a live
    // resize, every other frame), and it would show it empty.
    if (size != kLayoutReuseSize && IsWindowVisible(reader.mainWindow) && !IsIconic(reader.mainWindow)) {
        HDC dc = GetDC(reader.mainWindow);
        if (dc) {
            PaintPanes(reader, dc, kRepaintWindow);
            ReleaseDC(reader.mainWindow, dc);
            // What WM_PAINT would draw there is up already.
            const PaintAreas areas = AreasOf(reader);
            const RECT painted{0, areas.top, areas.client.right, areas.client.bottom};
            ValidateRect(reader.mainWindow, &painted);
        }
    }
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
    ShowLowerPane(reader, !split.lowerHidden);
}

void PaintPanes(ReaderWindow& reader, HDC dc, uint32_t flags) {
    HWND window = reader.mainWindow;
    PaneBuffer& b = reader.paneBuffer;
    PAINTSTRUCT ps;
    const double started = TraceClock();
    b.inBeginPaint = !dc;
    b.erasePainted = false;
    HDC target = dc ? dc : BeginPaint(window, &ps);
    b.inBeginPaint = false;
    if (Alive(reader) && target) {
        BeforeFirstPaint(reader);
        // The erase BeginPaint asked for has put this very picture up already.
        if (!b.erasePainted) DrawAndBlit(reader, target, flags);
        AfterFirstPaint(reader);
        const double ended = TraceClock();
        TraceMarker("painted 0x%03X", static_cast<unsigned>(flags));
        TraceMarker("clock painted 0x%03X %.3f %.3f", static_cast<unsigned>(flags), ended, ended - started);
        if (reader.paintObserver) reader.paintObserver(flags);
    }
    b.erasePainted = false;
    if (!dc) EndPaint(window, &ps);
}

bool ErasePaneBackground(ReaderWindow& reader, HDC dc) {
    if (!Alive(reader) || !dc) return false;
    if (WindowFromDC(dc) != reader.mainWindow) {
        // A child (the toolbar) asking its parent for its background: the
        // system's button face, as a toolbar has.
        RECT box;
        if (GetClipBox(dc, &box) != ERROR) FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    const PaintAreas areas = AreasOf(reader);
    HRGN rest = CreateRectRgnIndirect(&areas.client);
    if (!rest) return false;
    CutArea(rest, RECT{0, areas.top, areas.client.right, areas.client.bottom});
    // Under the children the window erases as it always did (the toolbar
    // shows that as its background); the paint's blit leaves them alone.
    ForEachChild(reader.mainWindow, [rest](const RECT& r) { JoinArea(rest, r); });
    FillRgn(dc, rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DeleteObject(rest);
    // The picture goes up with the erase: the platform may show the window
    // between the erase and the paint (it does during a live resize), and
    // then it would show it empty. A paint's own erase draws it; any other
    // (a child moving) puts back the last one, which the paint renews.
    PaneBuffer& b = reader.paneBuffer;
    if (b.inBeginPaint) {
        DrawAndBlit(reader, dc, kRepaintWindow);
        b.erasePainted = true;
    } else if (b.dc) {
        // As it is, even from before a resize: the blit takes what the
        // bitmap has, and the paint that follows renews it at once.
        BlitPainted(reader, dc, kRepaintWindow, areas);
    }
    return true;
}

void ApplyFontToPaneViews(ReaderWindow& reader) {
    ReaderSession& s = reader.session;
    if (!Alive(reader)) return;
    // The views lay out again with the new font, and the repaint puts the
    // panes on the window as a move would: the lower one on its tint, not
    // erased white.
    for (TextView* view : {s.upperView, s.lowerView}) {
        if (view && ReplaceTextViewFont(view, s.font) == 0) LayoutText(view, view->text, false);
    }
    RepaintPanes(reader, kRepaintAll);
}

void PaintLowerSection(ReaderWindow& reader, HDC dc, Surface* surface) {
    ReaderSession& s = reader.session;
    PaneLayout& p = reader.panes;
    const int32_t g = s.gutter;
    const int32_t sw = GetSystemMetrics(SM_CXVSCROLL);
    HPEN fillPen = CreatePen(PS_SOLID, 1, kLowerFill);
    HBRUSH fillBrush = CreateSolidBrush(kLowerFill);
    HGDIOBJ oldPen = SelectObject(dc, fillPen ? static_cast<HGDIOBJ>(fillPen) : GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush =
        SelectObject(dc, fillBrush ? static_cast<HGDIOBJ>(fillBrush) : GetStockObject(WHITE_BRUSH));
    if (!p.lowerHidden) Rectangle(dc, p.lowerLeft - g, p.bandTop + 2, p.paneRight + g, p.lowerBottom + 2 * g);
    HPEN bandPen = CreatePen(PS_SOLID, 1, kBandGreen);
    if (bandPen) SelectObject(dc, bandPen);
    Rectangle(dc, p.lowerLeft - g, p.bandTop, p.paneRight + g + sw, p.bandTop + 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (fillPen) DeleteObject(fillPen);
    if (fillBrush) DeleteObject(fillBrush);
    if (bandPen) DeleteObject(bandPen);
    TextView* lower = s.lowerView;
    if (lower && surface && !p.lowerHidden) {
        int oldMode = surface->SetBackMode(kBkTransparent);
        PaintTextViewOn(lower, surface, false);
        if (oldMode) surface->SetBackMode(oldMode);
    }
}

void RepaintPanes(ReaderWindow& reader, uint32_t flags) {
    HWND window = reader.mainWindow;
    if (!window || !Alive(reader)) return;
    FollowBeforeRepaint(reader, &flags);  // the commentary follows the text
    HDC dc = GetDC(window);
    if (dc) {
        PaintPanes(reader, dc, flags);
        ReleaseDC(window, dc);
    }
    UpdateBothScrollBars(reader);
}

void RepaintPaneBand(ReaderWindow& reader, TextView* view, const Rect& band) {
    HWND window = reader.mainWindow;
    if (!window || !Alive(reader) || !view || band.bottom <= band.top || band.right <= band.left) return;
    const bool lower = view == reader.session.lowerView;
    const double started = TraceClock();
    const PaintAreas areas = AreasOf(reader);
    HDC dc = GetDC(window);
    if (!dc) return;
    if (!EnsurePaneBuffer(reader, areas.client.right, areas.client.bottom)) {
        ReleaseDC(window, dc);
        RepaintPanes(reader, lower ? kRepaintLowerPane : kRepaintUpperPane);
        return;
    }
    // Only the band is drawn again, on its pane's own background, and only
    // it goes to the window.
    HDC canvas = reader.paneBuffer.dc;
    const int saved = SaveDC(canvas);
    IntersectClipRect(canvas, band.left, band.top, band.right, band.bottom);
    const RECT box{band.left, band.top, band.right, band.bottom};
    HBRUSH fill = lower ? CreateSolidBrush(kLowerFill) : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(canvas, &box, fill ? fill : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (lower && fill) DeleteObject(fill);
    {
        GdiSurface surface(canvas);
        if (lower) surface.SetBackMode(kBkTransparent);
        PaintTextViewOn(view, &surface, false);
    }
    RestoreDC(canvas, saved);
    HRGN region = CreateRectRgnIndirect(&box);
    if (region) {
        SubtractChildren(window, region);
        ExtSelectClipRgn(dc, region, RGN_AND);
        BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, canvas, box.left, box.top,
               SRCCOPY);
        SelectClipRgn(dc, nullptr);
        DeleteObject(region);
    }
    ReleaseDC(window, dc);
    const double ended = TraceClock();
    TraceMarker("clock selection painted %.3f %.3f", ended, ended - started);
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
    // The upper pane's move is repainted through the panes (erased first, as
    // the view would do itself), so that it goes off screen too.
    TextView* upper = reader.session.upperView;
    const uint16_t before = upper->firstRow;
    if (ClickScroll(reader, upper, x, y, false) == 0) {
        ClickLower(reader, x, y);
        return;
    }
    if (upper->firstRow != before) RepaintPanes(reader, kRepaintUpperPane);
}

void ClickLower(ReaderWindow& reader, int32_t x, int32_t y) {
    if (reader.panes.lowerHidden) return;
    // Following: a click on a quoted line brings its paragraph up instead.
    if (FollowQuotedLineAt(reader, x, y)) return;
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
    ReleasePaneBuffer(&reader.paneBuffer);
    if (reader.paneDc) ReleaseDC(reader.mainWindow, reader.paneDc);
    reader.paneDc = nullptr;
    // The views outlive the dc until save-and-quit; their font releases must
    // not draw on a dc that went back to the system.
    reader.surface.set_dc(nullptr);
}
