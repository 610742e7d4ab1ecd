/*
 * Connects following and the place history to the window: menu commands, mouse and keyboard
 * history buttons, clicks in the commentary, and the step before a repaint. The decisions are made
 * on the session; this code passes the input on, repaints and writes trace lines. The handlers
 * return true when they acted, so the caller can pass on what they did not take.
 */
#include "app/follow_win32.h"

#include "app/follow.h"
#include "app/pane_layout.h"
#include "app/panes_win32.h"
#include "app/reader_window_win32.h"
#include "app/trace_win32.h"
#include "resources/app_ids.h"
#include "view/line_geometry.h"
#include "view/text_view.h"

namespace {

void Back(ReaderWindow& reader) {
    const bool moved = GoBackPlace(reader.session);
    TraceMarker("back %d", moved ? 1 : 0);
}

void Forward(ReaderWindow& reader) {
    const bool moved = GoForwardPlace(reader.session);
    TraceMarker("forward %d", moved ? 1 : 0);
}

}  // namespace

void SyncFollowCheck(ReaderWindow& reader, int mode) {
    ReaderSession& r = reader.session;
    // The menu call gets the current state and returns the resulting one, which is written back so
    // that the check mark and the session agree. The flag is inverted: kFlagNoFollow set means
    // following is off.
    const int on = UpdateMenuCheck(GetMenu(reader.mainWindow), mode, IDM_FOLLOW, FollowingOn(r) ? 1 : 0);
    if (on)
        r.flags &= ~kFlagNoFollow;
    else
        r.flags |= kFlagNoFollow;
    TraceMarker("follow mark %d", on);
}

bool HandleFollowCommand(ReaderWindow& reader, unsigned command) {
    switch (command) {
        case IDM_FOLLOW:
            SyncFollowCheck(reader, kMenuCheckToggle);
            // After the flag has changed, because it reads the flag to decide whether the marks
            // go, and before the repaint, which shows the result.
            RestartFollowing(reader.session);
            RepaintPanes(reader, kRepaintAll);
            return true;
        case IDM_BACK:
            // No repaint here: a successful step repaints through the session's hook.
            Back(reader);
            return true;
        case IDM_FORWARD:
            Forward(reader);
            return true;
        default:
            return false;
    }
}

bool HandleHistoryButton(ReaderWindow& reader, UINT message, WPARAM wParam, LPARAM lParam) {
    // DefWindowProc turns this message into WM_APPCOMMAND, so a caller that passes it on after
    // true would step twice.
    if (message == WM_XBUTTONUP) {
        const WORD button = GET_XBUTTON_WPARAM(wParam);
        if (button == XBUTTON1)
            Back(reader);
        else if (button == XBUTTON2)
            Forward(reader);
        else
            return false;
        return true;
    }
    if (message == WM_APPCOMMAND) {
        // The macro removes the device bits that share the word with the command.
        const int command = GET_APPCOMMAND_LPARAM(lParam);
        if (command == APPCOMMAND_BROWSER_BACKWARD)
            Back(reader);
        else if (command == APPCOMMAND_BROWSER_FORWARD)
            Forward(reader);
        else
            return false;
        return true;
    }
    return false;
}

// Called with the flags of the coming repaint, to which it may add the lower pane. The upper pane
// must already be scrolled, as its top paragraph decides what is followed.
void FollowBeforeRepaint(ReaderWindow& reader, uint32_t* flags) {
    ReaderSession& r = reader.session;
    if (r.quitting || !r.upperView) return;
    // While the lower pane is hidden followedParagraph is not updated, so once it is shown again
    // the next call catches up if the upper pane has moved to another paragraph.
    if (!reader.panes.lowerHidden) {
        const double started = TraceClock();
        if (FollowUpperPane(r)) {
            *flags |= kPaintLower;
            TraceMarker("follow in %ld us", static_cast<long>((TraceClock() - started) * 1000));
        }
    }
    // TopRecord leaves the index alone when it finds no record, so -1 then appears in the trace.
    int32_t upperIndex = -1, lowerIndex = -1;
    TopRecord(r.upperView, r.upperBytes, &upperIndex);
    TopRecord(r.lowerView, r.lowerBytes, &lowerIndex);
    const TextView* lower = r.lowerView;
    // The lower pane's middle column and top edge: where a click meets its top line.
    TraceMarker("tops %u upper %d %d %d lower %d %d %d at %d %d", static_cast<unsigned>(r.lesson),
                static_cast<int>(upperIndex), TopLineOffset(r.upperView),
                static_cast<int>(TopRow(r.upperView)), static_cast<int>(lowerIndex), TopLineOffset(lower),
                lower ? static_cast<int>(TopRow(lower)) : -1,
                lower ? static_cast<int>(lower->left + lower->width / 2) : -1,
                lower ? static_cast<int>(lower->top) : -1);
}

bool FollowQuotedLineAt(ReaderWindow& reader, int32_t x, int32_t y) {
    ReaderSession& r = reader.session;
    // Returns false before anything changes, so the click can still be treated as an ordinary one.
    if (r.quitting || reader.panes.lowerHidden || !FollowingOn(r)) return false;
    TextView* lower = r.lowerView;
    if (!lower || !HitPane(lower, r.gutter, x, y)) return false;
    // The point is turned into a text offset, and a click outside a quoted line ends here with
    // nothing recorded.
    if (!FollowQuotedLine(r, CodeAtPoint(lower, x, y))) return false;
    MakePaneCurrent(reader, lower);
    // Both panes have new marks, and FollowQuotedLine paints nothing itself. It has already stored
    // the new top paragraph, so following does not move the clicked line away.
    RepaintPanes(reader, kRepaintAll);
    int32_t index = -1;
    TopRecord(r.upperView, r.upperBytes, &index);
    TraceMarker("quoted line followed %d marks %u %u", static_cast<int>(index),
                static_cast<unsigned>(r.upperView->markStart), static_cast<unsigned>(r.upperView->markEnd));
    return true;
}
