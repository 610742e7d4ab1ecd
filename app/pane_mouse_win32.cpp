/*
 * Turns mouse messages and two timers into text selections, delayed page turns and the context
 * menu. A press records its pane and anchor in reader.mouse and takes the capture; moves past the
 * drag distance grow the selection from that anchor, and the release decides whether it was a
 * plain click. A plain click may wait on a timer, which a second press cancels. The menu and the
 * select commands work on the current pane and leave an anchor that Shift+click can go on from.
 */
#include "app/pane_mouse_win32.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "app/panes_win32.h"
#include "app/trace_win32.h"
#include "resources/app_ids.h"
#include "view/line_geometry.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

constexpr UINT kAutoScrollMs = 50;
constexpr int kMaxClicks = 3;

bool Alive(const ReaderWindow& reader) {
    return !reader.session.quitting && reader.session.upperView;
}

TextView* PaneAt(ReaderWindow& reader, int32_t x, int32_t y) {
    ReaderSession& s = reader.session;
    // The lower pane's hit area reaches a gutter above its top and can overlap the upper pane's,
    // so the order matters: the upper pane wins there.
    if (HitPane(s.upperView, s.gutter, x, y)) return s.upperView;
    if (HitPane(s.lowerView, s.gutter, x, y)) return s.lowerView;
    return nullptr;
}

uint32_t PaneCode(const ReaderWindow& reader, const TextView* view) {
    return view == reader.session.lowerView ? kRepaintLowerPane : kRepaintUpperPane;
}

// Clears view's selection and repaints the lines it covered.
void ClearOne(ReaderWindow& reader, TextView* view) {
    if (!HasSelection(view)) return;
    // The old ends are copied first because clearing loses them, and the band to repaint is worked
    // out from them.
    const ViewSelection before = view->selection;
    ClearSelection(view);
    RepaintPaneBand(reader, view, SelectionChangeBand(view, before.from, before.to));
}

// A selection belongs to one pane: the other one's goes.
void ClearOthers(ReaderWindow& reader, TextView* view) {
    // A null view matches neither pane, so both selections are cleared.
    for (TextView* other : {reader.session.upperView, reader.session.lowerView})
        if (other && other != view) ClearOne(reader, other);
}

// Grows the selection from the anchor to code and repaints what changed.
void ExtendTo(ReaderWindow& reader, TextView* view, int32_t code) {
    PaneMouse& m = reader.mouse;
    // A negative code or anchor stands for no place in the text; the selection then stays as it
    // is.
    if (!view || code < 0 || m.anchor < 0) return;
    const ViewSelection before = view->selection;
    if (!SelectCodes(view, m.anchor, code)) return;
    RepaintPaneBand(reader, view, SelectionChangeBand(view, before.from, before.to));
}

// The y a drag reaches inside the pane's lines, and the rows to scroll when
// the pointer is above (-1) or below (1) the pane.
int32_t ScrollDirection(const TextView* view, int32_t y) {
    // The bottom edge is already outside: with top 100 and height 200, y 299 gives 0 and y 300
    // gives 1.
    if (y < view->top) return -1;
    if (y >= view->top + view->height) return 1;
    return 0;
}

void Drag(ReaderWindow& reader, int32_t x, int32_t y) {
    PaneMouse& m = reader.mouse;
    TextView* view = m.view;
    const int direction = ScrollDirection(view, y);
    // A pointer held still outside the pane sends no moves, so a timer keeps the scroll going.
    // autoScroll is set only if the timer started, so after a failure the next move tries again.
    if (direction != 0 && !m.autoScroll) {
        m.autoScroll = SetTimer(reader.mainWindow, kAutoScrollTimer, kAutoScrollMs, nullptr) != 0;
    } else if (direction == 0 && m.autoScroll) {
        KillTimer(reader.mainWindow, kAutoScrollTimer);
        m.autoScroll = false;
    }
    ExtendTo(reader, view, CodeNearPoint(view, x, y));
}

void StopAutoScroll(ReaderWindow& reader) {
    if (reader.mouse.autoScroll) KillTimer(reader.mainWindow, kAutoScrollTimer);
    reader.mouse.autoScroll = false;
}

// The flags are cleared before ReleaseCapture because that call sends WM_CAPTURECHANGED;
// OnPaneCaptureLost does nothing once pressed is false. view and multiClick are kept.
void EndPress(ReaderWindow& reader) {
    PaneMouse& m = reader.mouse;
    StopAutoScroll(reader);
    m.pressed = false;
    m.dragging = false;
    if (GetCapture() == reader.mainWindow) ReleaseCapture();
}

void AutoScroll(ReaderWindow& reader) {
    PaneMouse& m = reader.mouse;
    if (!m.dragging || !m.view) {
        StopAutoScroll(reader);
        return;
    }
    POINT p;
    // A timer message is no guide to where the pointer is now, so it is asked for. On failure the
    // timer runs on and the next tick tries again.
    if (!GetCursorPos(&p) || !ScreenToClient(reader.mainWindow, &p)) return;
    const int direction = ScrollDirection(m.view, p.y);
    if (direction == 0) {
        StopAutoScroll(reader);
        return;
    }
    // The selection grows only when the pane really moved a row. The whole pane is then repainted,
    // not just a band, because every line has shifted.
    if (ScrollTextView(m.view, direction, false, true) == kScrollMovedUnpainted) {
        SelectCodes(m.view, m.anchor, CodeNearPoint(m.view, p.x, p.y));
        RepaintPanes(reader, PaneCode(reader, m.view));
        UpdateCurrentScrollBar(reader);
    }
}

bool CloseTo(int32_t a, int32_t b, int metric) {
    // The metric is allowed in either direction: with 4, presses at 100 and 104 are close, 100 and
    // 105 are not.
    return std::abs(a - b) <= GetSystemMetrics(metric);
}

}  // namespace

void OnPaneButtonDown(ReaderWindow& reader, int32_t x, int32_t y, bool shift) {
    if (!Alive(reader)) return;
    PaneMouse& m = reader.mouse;
    TextView* view = PaneAt(reader, x, y);
    const DWORD now = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps round to 0. Comparing the
    // panes keeps a press in each of them from making a double click.
    const bool again = view && view == m.view && now - m.lastPressTime <= GetDoubleClickTime() &&
                       CloseTo(x, m.lastPressX, SM_CXDOUBLECLK) && CloseTo(y, m.lastPressY, SM_CYDOUBLECLK);
    // Quick presses count 1, 2, 3 and then 1 again, since 3 % 3 + 1 is 1.
    m.clicks = again ? (m.clicks % kMaxClicks) + 1 : 1;
    m.lastPressTime = now;
    m.lastPressX = x;
    m.lastPressY = y;
    if (m.turnPending && again) {
        // The first click's page turn is dropped: this is a double click.
        KillTimer(reader.mainWindow, kClickTurnTimer);
        m.turnPending = false;
    }
    if (!view) {
        // A click outside the panes clears what they selected.
        ClearOthers(reader, nullptr);
        // With no pane remembered, the next press cannot count as a repeat of an earlier one.
        m.view = nullptr;
        return;
    }
    MakePaneCurrent(reader, view);
    ClearOthers(reader, view);
    m.view = view;
    m.pressX = x;
    m.pressY = y;
    m.pressed = true;
    m.dragging = false;
    // This makes OnPaneButtonUp keep the word or paragraph instead of clearing it as a plain click
    // would.
    m.multiClick = m.clicks > 1;
    // The capture brings moves and the release here even when the pointer has left the window.
    SetCapture(reader.mainWindow);
    const int32_t code = CodeNearPoint(view, x, y);
    if (m.clicks > 1) {
        const ViewSelection before = view->selection;
        // The character exactly under the pointer is preferred; beside the text, the nearest one
        // serves.
        const int32_t under = CodeAtPoint(view, x, y) >= 0 ? CodeAtPoint(view, x, y) : code;
        const bool selected = m.clicks == 2 ? SelectWord(view, under) : SelectParagraph(view, under);
        if (selected) {
            // A drag from here goes on from the word's or paragraph's start.
            RecordText r{};
            if (RecordHolding(view->text, under, &r)) m.anchor = ReadingPlace(r, view->selection.from);
            RepaintPaneBand(reader, view, SelectionChangeBand(view, before.from, before.to));
        }
        TraceMarker("selected %d clicks %d..%d", m.clicks, int(view->selection.from),
                    int(view->selection.to));
        return;
    }
    // Setting dragging makes the release end a selection, not a click. The return comes before the
    // anchor is replaced, so further Shift+clicks grow from the same place.
    if (shift && HasSelection(view) && m.anchor >= 0) {
        // Shift+click grows the selection from its anchor; a drag goes on.
        m.dragging = true;
        ExtendTo(reader, view, code);
        return;
    }
    // Only the anchor changes here. An older selection in this pane stays until a drag replaces it
    // or the release clears it.
    m.anchor = code;
}

void OnPaneMouseMove(ReaderWindow& reader, int32_t x, int32_t y) {
    PaneMouse& m = reader.mouse;
    if (!Alive(reader) || !m.pressed || !m.view) return;
    if (!m.dragging) {
        // Half the system's drag width counts each way: with a width of 4 the pointer must move 3
        // pixels. Once dragging is set this is not asked again, so returning to the start does not
        // make it a click.
        if (!(std::abs(x - m.pressX) > GetSystemMetrics(SM_CXDRAG) / 2 ||
              std::abs(y - m.pressY) > GetSystemMetrics(SM_CYDRAG) / 2))
            return;
        if (m.multiClick) {
            // A drag after a double click grows the word's selection.
        } else if (m.anchor < 0) {
            m.anchor = CodeNearPoint(m.view, m.pressX, m.pressY);
        }
        m.dragging = true;
    }
    Drag(reader, x, y);
}

void OnPaneButtonUp(ReaderWindow& reader, int32_t x, int32_t y) {
    PaneMouse& m = reader.mouse;
    if (!Alive(reader) || !m.pressed) return;
    (void)x;
    (void)y;
    // Read before EndPress, which clears dragging.
    const bool click = !m.dragging && !m.multiClick;
    EndPress(reader);
    if (HasSelection(m.view)) {
        TraceMarker("selection %d..%d", int(m.view->selection.from), int(m.view->selection.to));
    }
    if (!click) return;
    // A plain click clears the selection, and with click-to-scroll on it
    // turns a page once no second click has come within the double-click
    // time.
    ClearOne(reader, m.view);
    if (!(reader.session.flags & kFlagClickScroll)) {
        HandleClick(reader, m.pressX, m.pressY);
        return;
    }
    m.turnPending = SetTimer(reader.mainWindow, kClickTurnTimer, GetDoubleClickTime(), nullptr) != 0;
    // The point is copied because another press can overwrite pressX and pressY before the timer
    // fires.
    m.turnX = m.pressX;
    m.turnY = m.pressY;
    // If no timer could be set, the turn happens at once and is not lost.
    if (!m.turnPending) HandleClick(reader, m.turnX, m.turnY);
}

// The capture has already gone, so it is not released here. Clearing pressed makes a late move or
// release do nothing; what was selected so far stays.
void OnPaneCaptureLost(ReaderWindow& reader) {
    if (reader.mouse.pressed) {
        reader.mouse.multiClick = true;  // never a page turn
        StopAutoScroll(reader);
        reader.mouse.pressed = false;
        reader.mouse.dragging = false;
    }
}

bool OnPaneTimer(ReaderWindow& reader, UINT_PTR id) {
    PaneMouse& m = reader.mouse;
    if (id == kAutoScrollTimer) {
        if (Alive(reader)) AutoScroll(reader);
        return true;
    }
    if (id == kClickTurnTimer) {
        // A window timer repeats until it is killed, and this one must fire once.
        KillTimer(reader.mainWindow, kClickTurnTimer);
        // KillTimer does not remove a WM_TIMER already queued, so turnPending decides: a turn
        // cancelled by a double click stays cancelled.
        if (m.turnPending && Alive(reader)) {
            m.turnPending = false;
            HandleClick(reader, m.turnX, m.turnY);
            TraceMarker("click turned %d %d", int(m.turnX), int(m.turnY));
        }
        m.turnPending = false;
        return true;
    }
    return false;
}

// Keeps the pane and the exact place for SelectPaneParagraph, with -1 when no character is under
// the pointer. The pane becomes current because the menu's commands act on the current pane.
void OnPaneRightButton(ReaderWindow& reader, int32_t x, int32_t y) {
    if (!Alive(reader)) return;
    PaneMouse& m = reader.mouse;
    TextView* view = PaneAt(reader, x, y);
    m.menuView = view;
    m.menuCode = view ? CodeAtPoint(view, x, y) : -1;
    if (view) MakePaneCurrent(reader, view);
}

void ShowPaneMenu(ReaderWindow& reader, int32_t screenX, int32_t screenY, bool keyboard) {
    if (!Alive(reader)) return;
    PaneMouse& m = reader.mouse;
    TextView* view = CurrentPaneView(reader.session);
    // The keyboard gives no point, so the menu opens at the top middle of the current pane.
    // menuCode -1 makes SelectPaneParagraph look for a place itself.
    if (keyboard) {
        POINT p{view ? view->left + view->width / 2 : 0, view ? view->top : 0};
        ClientToScreen(reader.mainWindow, &p);
        screenX = p.x;
        screenY = p.y;
        m.menuView = view;
        m.menuCode = -1;
    } else {
        POINT p{screenX, screenY};
        ScreenToClient(reader.mainWindow, &p);
        if (!PaneAt(reader, p.x, p.y)) return;
    }
    HMENU bar = LoadMenuW(reader.instance, MAKEINTRESOURCEW(IDR_PANE_MENU));
    if (!bar) return;
    // TrackPopupMenu needs a popup, not the bar that holds it. The popup belongs to bar, so
    // DestroyMenu(bar) frees both.
    HMENU menu = GetSubMenu(bar, 0);
    if (menu) {
        const UINT state = GetMenuState(GetMenu(reader.mainWindow), IDM_BOOKMARK, MF_BYCOMMAND);
        // GetMenuState returns -1 for a missing item. That has every bit set and would pass for
        // checked, so it is ruled out first.
        if (state != static_cast<UINT>(-1) && (state & MF_CHECKED))
            CheckMenuItem(menu, IDM_BOOKMARK, MF_BYCOMMAND | MF_CHECKED);
        TraceMarker("pane menu %ld %ld", long(screenX), long(screenY));
        TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screenX, screenY, 0,
                       reader.mainWindow, nullptr);
    }
    DestroyMenu(bar);
}

bool ClearPaneSelections(ReaderWindow& reader) {
    if (!Alive(reader)) return false;
    // Read before the clearing, so the result tells whether there was anything to clear.
    const bool any = HasSelection(reader.session.upperView) || HasSelection(reader.session.lowerView);
    ClearOthers(reader, nullptr);
    reader.mouse.anchor = -1;
    return any;
}

void SelectPaneParagraph(ReaderWindow& reader) {
    if (!Alive(reader)) return;
    PaneMouse& m = reader.mouse;
    TextView* view = CurrentPaneView(reader.session);
    if (!view || !view->text) return;
    // The paragraph comes from the menu's place if that was in this pane, else from the
    // selection's start, else from the first line with text at or below the pane's top.
    int32_t code = m.menuView == view ? m.menuCode : -1;
    RecordText r{};
    if (code < 0 && HasSelection(view)) {
        // The paragraph where the selection starts.
        int32_t position = 0;
        while (NextRecordText(view->text, &position, &r)) {
            // Finds the first record with text that ends after the selection's start. With from at
            // 150, a record at 100 of length 40 is passed over and one at 140 of length 60 is
            // taken. If from lies before the record, max moves it to the record's start.
            if (r.start + r.length > view->selection.from && r.length > 0 && !IsRuleRecord(r.flags)) {
                code = ReadingPlace(r, std::max(view->selection.from, r.start));
                break;
            }
        }
    }
    if (code < 0) {
        LineSpan span{};
        // Rules and empty lines are skipped; the walk ends at the first usable line or when
        // SpanOfLine has no more.
        for (int32_t line = TopLine(view); code < 0 && SpanOfLine(view, line, &span); ++line)
            if (!span.rule && span.count > 0) code = span.first;
    }
    ClearOthers(reader, view);
    if (code >= 0 && SelectParagraph(view, code)) {
        if (RecordHolding(view->text, code, &r)) m.anchor = ReadingPlace(r, view->selection.from);
        RepaintPanes(reader, PaneCode(reader, view));
        TraceMarker("selection %d..%d", int(view->selection.from), int(view->selection.to));
    }
}

void SelectPaneAll(ReaderWindow& reader) {
    if (!Alive(reader)) return;
    TextView* view = CurrentPaneView(reader.session);
    ClearOthers(reader, view);
    if (SelectAll(view)) {
        RecordText r{};
        // The anchor goes to the start of the text, or to -1 when no record holds it, which turns
        // off growing by Shift+click.
        reader.mouse.anchor =
            RecordHolding(view->text, view->selection.from, &r) ? ReadingPlace(r, view->selection.from) : -1;
        RepaintPanes(reader, PaneCode(reader, view));
    }
}

void ApplySelectionColours(ReaderWindow& reader) {
    for (TextView* view : {reader.session.upperView, reader.session.lowerView}) {
        if (!view) continue;
        // The views hold copies, so a change of system colours reaches them only when this runs
        // again. Nothing is repainted here.
        view->selection.text = static_cast<Colour>(GetSysColor(COLOR_HIGHLIGHTTEXT));
        view->selection.back = static_cast<Colour>(GetSysColor(COLOR_HIGHLIGHT));
    }
}
