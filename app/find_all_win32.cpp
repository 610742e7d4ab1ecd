/*
 * Runs a search over the whole text and shows the hits in a scrolling list window drawn row by
 * row. RunFindAll collects the hits in a local vector and moves them into the reader's FindAllList
 * when there are some, then creates the window or refills the open one. Window messages reach
 * HandleFindAll, which changes the selection through Select and the first row through ScrollTo;
 * both clamp their input and invalidate, and the paint reads the state back. The list's text view
 * and surface measure and draw the codes, and need a device context attached while they do.
 * Closing the window frees the view and the rows, but the FindAllList stays in the reader for the
 * next run.
 */
#include "app/find_all_win32.h"
#include "app/navigation.h"

#include <algorithm>
#include <new>
#include <vector>

#include "app/reader_search_win32.h"
#include "app/reader_window_win32.h"
#include "app/trace_win32.h"
#include "base/product.h"
#include "base/window_object_win32.h"
#include "search/find_all.h"
#include "search/search_walk.h"
#include "settings/settings_store.h"
#include "settings/settings_win32.h"
#include "settings/stored_values.h"
#include "store/article_store.h"
#include "view/gdi_surface_win32.h"
#include "view/line_geometry.h"
#include "view/text_view.h"
#include "view/wheel_steps.h"
#include "view/wheel_steps_win32.h"

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 400;
constexpr int kMargin = 6;
constexpr int kTagWidth = 96;
constexpr COLORREF kSelectedBack = RGB(204, 232, 255);
constexpr COLORREF kRuleColour = RGB(224, 224, 224);

// Whole rows that fit, a cut-off last row not counted: 400 pixels at 26 a row give 15. The two
// lower limits of 1 prevent a division by zero while no row height is set and keep the result
// usable in a very small window.
int VisibleRows(const FindAllList& st, HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return std::max(1, int(client.bottom - client.top) / std::max(1, st.rowHeight));
}

void UpdateBar(const FindAllList& st, HWND window) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL greys the bar when all rows fit instead of hiding it, so the client
    // width and the columns do not jump.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // nMax is the last row's index, not the count. With a page set, Windows stops the thumb at
    // nMax - nPage + 1, the same limit as in ScrollTo: 40 rows with 15 shown give 39 - 15 + 1 =
    // 25.
    info.nMax = std::max(0, int(st.rows.size()) - 1);
    info.nPage = UINT(VisibleRows(st, window));
    info.nPos = st.top;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

// Callers may pass a top below 0 or past the end; it is clamped so that the last page stays full.
// An unchanged top returns without a repaint, so a caller that changed something else must
// invalidate the window itself.
void ScrollTo(FindAllList& st, HWND window, int top) {
    const int most = std::max(0, int(st.rows.size()) - VisibleRows(st, window));
    top = std::clamp(top, 0, most);
    if (top == st.top) return;
    st.top = top;
    UpdateBar(st, window);
    InvalidateRect(window, nullptr, FALSE);
}

// Rows beyond either end are clamped, so the key handlers can add and subtract without checks. The
// list scrolls just far enough to show the row: with top 0 and 15 rows shown, row 20 gives top 20
// - 15 + 1 = 6.
void Select(FindAllList& st, HWND window, int row) {
    if (st.rows.empty()) return;
    row = std::clamp(row, 0, int(st.rows.size()) - 1);
    st.selected = row;
    const int shown = VisibleRows(st, window);
    if (row < st.top)
        ScrollTo(st, window, row);
    else if (row >= st.top + shown)
        ScrollTo(st, window, row - shown + 1);
    // Needed even when nothing scrolled, as the highlight has moved to another row.
    InvalidateRect(window, nullptr, FALSE);
}

void GoToSelected(const FindAllList& st) {
    if (!st.reader || st.selected < 0 || st.selected >= int(st.rows.size())) return;
    // A reference into st.rows, still read by the trace below, so the rows must not be replaced
    // while the hit is being shown.
    const FoundHit& hit = st.rows[size_t(st.selected)].hit;
    const bool shown = ShowReaderFoundHit(*st.reader, hit);
    TraceMarker("find all shows %d article %u at %u%s", st.selected, unsigned(hit.article),
                unsigned(hit.hitStart), shown ? "" : " (not shown)");
}

// Width of display-order codes in the selected style's glyph table.
int32_t CodesWidth(const FindAllList& st, const uint8_t* codes, int32_t count) {
    return RunWidth(st.view, codes, count);
}

// The most codes of codes[begin, end) that fit allowance, taken from the end
// (in display order the end is where reading starts).
int32_t FitFromEnd(const FindAllList& st, const uint8_t* codes, int32_t begin, int32_t end,
                   int32_t allowance) {
    // The run grows to the left one code at a time and is measured whole at each step, stopping at
    // the first that is too wide. When even the last code does not fit, start stays at end and the
    // run is empty.
    int32_t start = end;
    while (start > begin && CodesWidth(st, codes + start - 1, end - start + 1) <= allowance) --start;
    return start;
}

// Draws codes right-aligned in [left, right), the reading start kept when
// they do not fit; returns the left edge of what was drawn.
int DrawRightAligned(const FindAllList& st, const uint8_t* codes, int32_t count, int left, int right, int y,
                     int height) {
    // With nothing to draw the left edge is the right edge, as for a run of width 0.
    if (count <= 0 || right <= left) return right;
    const int32_t start = FitFromEnd(st, codes, 0, count, right - left);
    const int32_t w = CodesWidth(st, codes + start, count - start);
    DrawRun(st.view, codes + start, count - start, right - w, y, w, height);
    return right - w;
}

// The context right-aligned in [left, right) with the hit on yellow; when it
// does not fit, words are dropped from both ends, the hit kept in sight.
void DrawContext(const FindAllList& st, HDC dc, const FoundRow& row, int left, int right, int y, int height) {
    const uint8_t* c = row.context.data();
    const int32_t size = int32_t(row.context.size());
    // me is clamped against the clamped ms, so 0 <= ms <= me <= size holds and the slices below
    // stay inside the context.
    const int32_t ms = std::clamp(row.markStart, 0, size), me = std::clamp(row.markEnd, ms, size);
    int32_t begin = 0, end = size;
    // The callback measures c[b, e) in the view's selected style, so the fit is judged by the same
    // widths that are drawn below.
    FitContext(
        c, size, ms, me, right - left,
        [&st, c](int32_t b, int32_t e) { return CodesWidth(st, c + b, e - b); }, &begin, &end);
    if (end <= begin) return;
    TextView* view = st.view;
    int x = right - CodesWidth(st, c + begin, end - begin);
    // Draws one slice at x and then moves x past it, so the calls must go from left to right. An
    // empty slice leaves x alone.
    auto part = [&](int32_t from, int32_t to, bool marked) {
        if (to <= from) return;
        const int32_t w = CodesWidth(st, c + from, to - from);
        if (marked) {
            RECT box{x, y, x + w, y + height};
            HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
            if (yellow) {
                FillRect(dc, &box, yellow);
                DeleteObject(yellow);
            }
            // The old colour is put back at once, because the slice after the hit is drawn in the
            // ordinary colour.
            const Colour old = view->dc->SetTextColour(kColourBlue);
            DrawRun(view, c + from, to - from, x, y, w, height);
            view->dc->SetTextColour(old);
        } else {
            DrawRun(view, c + from, to - from, x, y, w, height);
        }
        x += w;
    };
    // The limits keep the three slices inside what was fitted. With begin 5, end 30, ms 12 and me
    // 18 they are [5, 12), [12, 18) marked and [18, 30).
    part(begin, std::max(begin, ms), false);
    part(std::max(begin, ms), std::min(end, me), true);
    part(std::min(end, me), end, false);
}

// Paints from right to left in columns: heading, pane tag, context. The dc may be the window's or
// a bitmap's, so the surface is attached to it for this call and detached at the end.
void PaintRows(FindAllList& st, HDC dc, const RECT& client) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!st.view) return;
    // Must come before the style is selected, since the font goes into the dc that the surface
    // holds.
    st.surface.set_dc(dc);
    // The marks of a cluster are clipped to the view's width, as in a pane.
    st.view->left = client.left;
    st.view->top = client.top;
    // At least 1 by 1, as the client area can shrink to nothing.
    ResizeTextView(st.view, std::max(1L, client.right - client.left),
                   std::max(1L, client.bottom - client.top));
    FontHandle old = SelectStyle(st.view, kStylePlain | kStyleSetColour);
    SetBkMode(dc, TRANSPARENT);
    HFONT tagFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const int width = client.right - client.left;
    // The heading takes three tenths. At a width of 640 that is 192: the heading runs from 442 to
    // 634, the tag from 340 to 436 and the context from 6 to 334.
    const int headingWidth = width * 3 / 10;
    for (int i = st.top; i < int(st.rows.size()); ++i) {
        const int y = (i - st.top) * st.rowHeight;
        // Stops at the first row wholly below the client area, so a row cut off at the bottom is
        // still drawn, though VisibleRows does not count it.
        if (y >= client.bottom) break;
        const FoundRow& row = st.rows[size_t(i)];
        RECT box{0, y, width, y + st.rowHeight};
        if (i == st.selected) {
            HBRUSH back = CreateSolidBrush(kSelectedBack);
            if (back) {
                FillRect(dc, &box, back);
                DeleteObject(back);
            }
        }
        // The 3 pixels above and 3 below are the 6 that MeasureRows adds to the font height.
        const int textY = y + 3, textH = st.rowHeight - 6;
        int right = width - kMargin;
        DrawRightAligned(st, row.heading.data(), int32_t(row.heading.size()), right - headingWidth, right,
                         textY, textH);
        right -= headingWidth + kMargin;
        // Which pane the hit is in, in the menus' language.
        RECT tag{right - kTagWidth, y, right, y + st.rowHeight};
        // The tag uses the GUI font, so the pane font selected before it must be restored for the
        // context and for the next row's heading.
        HGDIOBJ previous = SelectObject(dc, tagFont);
        const COLORREF oldColour = SetTextColor(dc, RGB(96, 96, 96));
        // Odd article numbers are chapters, even ones commentary.
        DrawTextW(dc, row.hit.article % 2 ? L"chapter" : L"commentary", -1, &tag,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        SetTextColor(dc, oldColour);
        SelectObject(dc, previous);
        right -= kTagWidth + kMargin;
        DrawContext(st, dc, row, kMargin, right, textY, textH);
        HPEN rule = CreatePen(PS_SOLID, 1, kRuleColour);
        if (rule) {
            HGDIOBJ oldPen = SelectObject(dc, rule);
            MoveToEx(dc, 0, y + st.rowHeight - 1, nullptr);
            LineTo(dc, width, y + st.rowHeight - 1);
            // A pen still selected into a dc cannot be deleted, so the old one goes back first.
            SelectObject(dc, oldPen);
            DeleteObject(rule);
        }
        // Drawn last, over the finished row. It depends on the focus, which is why gaining or
        // losing the focus repaints the list.
        if (i == st.selected && GetFocus() == st.window) DrawFocusRect(dc, &box);
    }
    // The font goes back while the dc is still attached; after the detach the surface could not
    // reach it.
    if (old) st.surface.SelectFontHandle(old);
    st.surface.set_dc(nullptr);
}

void OnPaint(FindAllList& st, HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    // Off screen, then one copy: no row is seen half drawn.
    HDC memory = CreateCompatibleDC(dc);
    // Made from the window's dc, since a bitmap made from the new memory dc would be monochrome.
    HBITMAP bitmap = memory
                         ? CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom))
                         : nullptr;
    if (memory && bitmap) {
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        PaintRows(st, memory, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        // The bitmap must leave the memory dc before it can be deleted below.
        SelectObject(memory, oldBitmap);
    } else {
        // Without memory for the bitmap the rows are drawn straight to the window, with some
        // flicker but complete.
        PaintRows(st, dc, client);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    EndPaint(window, &ps);
    // RunFindAll stores its start here, so the first paint after a search reports search and paint
    // together. The -1 keeps later repaints out of the trace. A difference of 2.5 on the clock is
    // printed as 2500 us.
    if (st.startMs >= 0) {
        TraceMarker("find all %d painted in %ld us", int(st.rows.size()),
                    long((TraceClock() - st.startMs) * 1000));
        st.startMs = -1;
    }
}

void SetTitle(const FindAllList& st, HWND window) {
    const size_t n = st.rows.size();
    wchar_t title[64];
    // The longest title, with ten digits, is 26 characters and fits the 64. The singular format
    // has no place for the number and ignores it.
    wsprintfW(title, n == 1 ? L"Find All - 1 hit" : L"Find All - %u hits", unsigned(n));
    SetWindowTextW(window, title);
}

// The row height of the pane font's plain style, with room above and below.
void MeasureRows(FindAllList& st, HWND window) {
    // The row height stays as it was when there is no view, no dc or no metrics.
    if (!st.view) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    st.surface.set_dc(dc);
    FontHandle old = SelectStyle(st.view, kStylePlain);
    TextMetrics tm{};
    // A font 20 pixels high gives rows of 26; one of 10 pixels or less gets the minimum of 16.
    if (st.surface.GetMetrics(&tm)) st.rowHeight = std::max(16, int(tm.tmHeight) + 6);
    if (old) st.surface.SelectFontHandle(old);
    st.surface.set_dc(nullptr);
    ReleaseDC(window, dc);
}

void SavePlacement(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;
    // The normal position is the restored one, so closing a minimized window does not store its
    // minimized place.
    const RECT& r = placement.rcNormalPosition;
    // The cast wraps a negative edge, as on a screen left of the main one: -100 is stored as
    // 4294967196.
    WriteStoredDword(StoredId::FindAllLeft, uint32_t(r.left));
    WriteStoredDword(StoredId::FindAllTop, uint32_t(r.top));
    WriteStoredDword(StoredId::FindAllWidth, uint32_t(r.right - r.left));
    WriteStoredDword(StoredId::FindAllHeight, uint32_t(r.bottom - r.top));
}

// The stored place when it can be used, else centred on the main window.
RECT InitialPlacement(HWND owner) {
    const int32_t left = LoadStoredInt(StoredId::FindAllLeft), top = LoadStoredInt(StoredId::FindAllTop);
    const int32_t width = LoadStoredInt(StoredId::FindAllWidth), height = LoadStoredInt(StoredId::FindAllHeight);
    const Placement p = CheckPlacementOnScreen(left, top, width, height, SW_SHOWNORMAL, SW_SHOWNORMAL);
    if (p.move) return RECT{p.left, p.top, p.left + p.width, p.top + p.height};
    RECT main{};
    GetWindowRect(owner, &main);
    // Centring uses the default size: a main window 1000 wide at 100 gives 100 + (1000 - 640) / 2
    // = 280.
    const int x = main.left + (main.right - main.left - kDefaultWidth) / 2;
    const int y = main.top + (main.bottom - main.top - kDefaultHeight) / 2;
    return RECT{x, y, x + kDefaultWidth, y + kDefaultHeight};
}

// The window's procedure body. Cases that return a value are finished here; the rest, including
// keys not listed, fall through to DefWindowProcW.
LRESULT HandleFindAll(FindAllList& st, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint(st, window);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole client area
        case WM_SIZE:
            UpdateBar(st, window);
            // A taller window lowers the highest allowed top, so the current one is clamped again
            // to leave no gap under the last row.
            ScrollTo(st, window, st.top);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN: {
            // A page is one row less than is shown, so one row stays in sight as a guide, but at
            // least 1 so that the keys still move.
            const int page = std::max(1, VisibleRows(st, window) - 1);
            switch (wParam) {
                case VK_UP:
                    Select(st, window, st.selected - 1);
                    return 0;
                case VK_DOWN:
                    Select(st, window, st.selected + 1);
                    return 0;
                case VK_PRIOR:
                    Select(st, window, st.selected - page);
                    return 0;
                case VK_NEXT:
                    Select(st, window, st.selected + page);
                    return 0;
                case VK_HOME:
                    Select(st, window, 0);
                    return 0;
                case VK_END:
                    Select(st, window, int(st.rows.size()) - 1);
                    return 0;
                case VK_RETURN:
                    GoToSelected(st);
                    return 0;
                case VK_ESCAPE:
                    DestroyWindow(window);
                    return 0;
                default:
                    break;
            }
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(window);
            // The high word is the y position in the client area. With top 5 and rows of 26, a
            // click at 60 gives 5 + 2 = 7. A click below the last row changes nothing but the
            // focus.
            const int row = st.top + short(HIWORD(lParam)) / std::max(1, st.rowHeight);
            if (row < int(st.rows.size())) {
                Select(st, window, row);
                // Windows sends a plain button-down for the first click, so the row is already
                // selected when the double click arrives.
                if (message == WM_LBUTTONDBLCLK) GoToSelected(st);
            }
            return 0;
        }
        case WM_MOUSEWHEEL:
            ScrollTo(st, window,
                     st.top + WheelLines(&st.wheel, short(HIWORD(wParam)), SystemWheelLines(),
                                         std::max(1, VisibleRows(st, window) - 1)));
            return 0;
        case WM_VSCROLL: {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            // The thumb position is asked for because the message itself carries just 16 bits of
            // it, too few beyond 65,535 rows.
            GetScrollInfo(window, SB_VERT, &info);
            const int page = std::max(1, VisibleRows(st, window) - 1);
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    ScrollTo(st, window, st.top - 1);
                    break;
                case SB_LINEDOWN:
                    ScrollTo(st, window, st.top + 1);
                    break;
                case SB_PAGEUP:
                    ScrollTo(st, window, st.top - page);
                    break;
                case SB_PAGEDOWN:
                    ScrollTo(st, window, st.top + page);
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    ScrollTo(st, window, info.nTrackPos);
                    break;
                case SB_TOP:
                    ScrollTo(st, window, 0);
                    break;
                case SB_BOTTOM:
                    // One past the last row is enough, as ScrollTo clamps it to the last full
                    // page.
                    ScrollTo(st, window, int(st.rows.size()));
                    break;
                default:
                    break;
            }
            return 0;
        }
        case WM_COMMAND:
            // Accelerators translated while the list has the focus are the
            // main window's commands.
            if (st.reader && st.reader->mainWindow)
                return SendMessageW(st.reader->mainWindow, message, wParam, lParam);
            return 0;
        case WM_DESTROY:
            // Comes first, while the window still exists and its placement can be read.
            SavePlacement(window);
            if (st.view) DestroyTextView(st.view, true);
            st.view = nullptr;
            st.rows.clear();
            st.rows.shrink_to_fit();
            // A null handle makes the next RunFindAll create a new window and view instead of
            // using the destroyed one.
            st.window = nullptr;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Can be called before each creation: a class already registered for this instance counts as
// success, as registering it twice would fail.
bool RegisterFindAllClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(instance, kFindAllClassName, &wc)) return true;
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS is needed for double-click messages to arrive. The redraw styles repaint the
    // whole client area on resizing, because the columns depend on the width.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProcOf<FindAllList, HandleFindAll>;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = kFindAllClassName;
    return RegisterClassExW(&wc) != 0;
}

}  // namespace

int RunFindAll(ReaderWindow& reader, HWND owner) {
    ReaderSession& s = reader.session;
    // Nothing to search for, or closing down: 0 without a message, unlike a search that finds
    // nothing.
    if (s.quitting || s.searchString[0] == 0) return 0;
    const double t0 = TraceClock();
    // Kept apart from the shown list, so a search that fails or finds nothing leaves an open
    // window's rows as they were.
    std::vector<FoundRow> rows;
    const int n = FindAllHits(
        s.searchString, s.bottomSection, ReaderSearchCache(reader),
        [](void*, int32_t number) -> uint8_t* { return LoadArticleTelling(number); }, nullptr, &rows);
    TraceMarker("find all %d in %ld us", n, long((TraceClock() - t0) * 1000));
    if (n < 0) {
        ShowSearchOutOfMemory(owner);
        return -1;
    }
    if (n == 0) {
        ShowSearchNotFound(owner);
        return 0;
    }

    FindAllList& st = reader.findAll;
    // The list points back to the reader and the window is created with a pointer to the list, so
    // the ReaderWindow must not move in memory while the window is open.
    st.reader = &reader;
    st.rows = std::move(rows);
    // An open window may have been scrolled far down a longer list, so selection and top start
    // again with the new rows.
    st.selected = 0;
    st.top = 0;
    st.startMs = t0;
    HINSTANCE instance = reader.instance ? reader.instance : GetModuleHandleW(nullptr);
    if (!st.window) {
        if (!RegisterFindAllClass(instance)) return -1;
        const RECT r = InitialPlacement(reader.mainWindow);
        st.window = CreateWindowExW(WS_EX_WINDOWEDGE, kFindAllClassName, L"Find All",
                                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL,
                                    r.left, r.top, r.right - r.left, r.bottom - r.top, reader.mainWindow,
                                    nullptr, instance, &st);
        if (!st.window) {
            st.rows.clear();
            return -1;
        }
        const Rect none{0, 0, 0, 0};
        // Made after the window. Messages sent during creation find no view, and PaintRows then
        // just fills the area white.
        st.view = CreateTextView(&st.surface, &none, s.font, 0);
    } else if (st.view) {
        // The sizes come from the screen's resolution: the surface needs a dc.
        HDC dc = GetDC(st.window);
        st.surface.set_dc(dc);
        ReplaceTextViewFont(st.view, s.font);
        st.surface.set_dc(nullptr);
        if (dc) ReleaseDC(st.window, dc);
    }
    if (st.view) st.view->reverse = false;  // rows are drawn code by code in display order
    // Before UpdateBar, whose page size is the client height divided by the row height measured
    // here.
    MeasureRows(st, st.window);
    SetTitle(st, st.window);
    UpdateBar(st, st.window);
    ShowWindow(st.window, SW_SHOWNORMAL);
    SetForegroundWindow(st.window);
    SetFocus(st.window);
    InvalidateRect(st.window, nullptr, FALSE);
    // Paints now instead of when the message queue is empty, so the list is on screen when this
    // returns.
    UpdateWindow(st.window);
    return n;
}
