/*
 * Keeps the commentary pane in step with the text pane, and moves through the reader's history of
 * places. PairLoaded builds the links between the two texts; FollowUpperPane and FollowQuotedLine
 * look them up and then scroll and mark the views. The session's followedParagraph ties these
 * together: it holds the upper paragraph already dealt with, so the lower pane is left alone until
 * another comes to the top. A deliberate move sets it after scrolling, so that the next follow
 * does not undo the move.
 */
#include "app/follow.h"

#include <algorithm>
#include <new>

#include "app/navigation.h"
#include "app/pane_layout.h"
#include "search/commentary_links.h"
#include "store/article_records.h"
#include "view/line_geometry.h"
#include "view/text_view.h"

namespace {

void Repaint(ReaderSession& r, uint32_t flags) {
    if (r.hooks.repaint) r.hooks.repaint(r.hooks.context, flags);
}

int32_t UpperTopParagraph(const ReaderSession& r) {
    return TopRecord(r.upperView, r.upperBytes, nullptr);
}

// A span from 0 to 0 is how a view is told to mark nothing.
void ClearMarks(ReaderSession& r) {
    SetMarkSpan(r.upperView, 0, 0);
    SetMarkSpan(r.lowerView, 0, 0);
}

// The view's top line back on the line that started with offset (the first
// of its lines that shows it), or the top for -1.
void ScrollToLineOffset(TextView* view, int32_t offset) {
    if (!view) return;
    // A negative row, when no line shows the offset, also becomes the top.
    const int32_t row = offset < 0 ? 0 : std::max<int32_t>(0, RowShowing(view, offset));
    SetTopRow(view, row);
}

// Back or forward as step does it, the lists put back when the place
// cannot be shown.
bool StepPlace(ReaderSession& r, bool back) {
    if (r.quitting || !r.upperView) return false;
    // Taken before anything moves, since it is handed to the history as the place being left.
    const Place here = HerePlace(r);
    Place to{};
    if (!(back ? GoBack(&r.history, here, &to) : GoForward(&r.history, here, &to))) return false;
    const uint16_t before = r.lesson;
    // The history has already stepped. On failure the opposite step is made with the target as the
    // current place, which returns the reader to the same point in the history.
    if (!ShowPlace(r, to)) {
        Place ignored{};
        if (back)
            GoForward(&r.history, to, &ignored);
        else
            GoBack(&r.history, to, &ignored);
        return false;
    }
    Repaint(r, kRepaintAll);
    if (r.lesson != before && r.hooks.articleChanged) r.hooks.articleChanged(r.hooks.context);
    return true;
}

}  // namespace

void PairLoaded(ReaderSession& r) {
    r.followedParagraph = kNotFollowed;
    ClearMarks(r);
    // Made once and reused for later pairs. Without memory it stays null, and both follow
    // functions then do nothing.
    if (!r.links) r.links = new (std::nothrow) CommentaryLinks;
    if (!r.links) return;
    const TextView* upper = r.upperView;
    const TextView* lower = r.lowerView;
    if (!upper || !lower || !upper->text || !lower->text || !r.upperBytes || !r.lowerBytes) {
        // Links of the previous pair hold offsets into other texts and must not be used on these.
        r.links->links.clear();
        return;
    }
    // Out of memory leaves the links empty: the panes then move as without following.
    BuildCommentaryLinks(upper->text, r.upperBytes, lower->text, r.lowerBytes, r.links);
}

int32_t RecordHolding(const uint8_t* text, size_t size, int32_t offset, int32_t* index) {
    if (!text || offset < 0) return -1;
    RecordWalker walker(text, size);
    ArticleRecord record{};
    for (int32_t i = 0; walker.Next(&record); ++i) {
        // After Next the walker stands at the start of the next record. With records at 10 and 50,
        // offset 30 is below 50 and gives 10 with index 0; offset 5 lies before the first record
        // and gives -1.
        if (static_cast<size_t>(offset) < walker.position()) {
            if (static_cast<uint32_t>(offset) < record.offset) return -1;
            // Written on success alone, so callers that need a value set their own beforehand.
            if (index) *index = i;
            return static_cast<int32_t>(record.offset);
        }
    }
    return -1;
}

int32_t TopRecord(const TextView* view, size_t size, int32_t* index) {
    if (!view || !view->text) return -1;
    return RecordHolding(view->text, size, TopLineOffset(view), index);
}

bool ScrollRecordToTop(TextView* view, int32_t first, int32_t end) {
    if (!view || end < first) return false;
    // In display order a paragraph's top line holds its last codes, in
    // reading order its first: the higher of the two rows is its top.
    const int32_t a = RowShowing(view, std::min(first + 2, end));
    // For a record from 100 to 140 the offsets looked up are 102 and 139. If they show on rows 12
    // and 9, row 9 is the top; if one is not shown, the other is used.
    const int32_t b = RowShowing(view, std::max(first + 2, end - 1));
    int32_t row = a < 0 ? b : (b < 0 ? a : std::min(a, b));
    if (row < 0) return false;
    // Near the end of the text the record may therefore stay below the top line.
    SetTopRow(view, std::min<int32_t>(row, view->lastPageStart));
    return true;
}

bool FollowUpperPane(ReaderSession& r) {
    if (!FollowingOn(r) || r.quitting || !r.links || !r.lowerView || !r.lowerView->text) return false;
    const int32_t paragraph = UpperTopParagraph(r);
    if (paragraph < 0 || paragraph == r.followedParagraph) return false;
    // Set before the lookup, so a paragraph with no link is not looked up again at each repaint.
    r.followedParagraph = paragraph;
    SetMarkSpan(r.upperView, 0, 0);
    TextView* lower = r.lowerView;
    const uint16_t row = lower->firstRow;
    const uint16_t markStart = lower->markStart, markEnd = lower->markEnd;
    const CommentaryLink* link = FirstLinkAtOrBefore(*r.links, paragraph);
    if (!link) {
        // With no link the lower pane keeps its place and just loses its tint.
        SetMarkSpan(lower, 0, 0);
    } else {
        ScrollRecordToTop(lower, link->line, link->lineEnd);
        SetMarkSpan(lower, link->line + 2, link->lineEnd);
    }
    // Compares with the values saved above, so a follow that lands on the same row with the same
    // mark asks for no paint.
    return lower->firstRow != row || lower->markStart != markStart || lower->markEnd != markEnd;
}

void RestartFollowing(ReaderSession& r) {
    r.followedParagraph = kNotFollowed;
    if (!FollowingOn(r)) ClearMarks(r);
}

bool FollowQuotedLine(ReaderSession& r, int32_t commentaryOffset) {
    if (!FollowingOn(r) || r.quitting || !r.links || !r.upperView || !r.lowerView) return false;
    const CommentaryLink* link = LinkOfQuotedLine(*r.links, commentaryOffset);
    if (!link) return false;
    // Must come before the scroll, or Back would return to the paragraph jumped to.
    RecordJumpFrom(r, HerePlace(r));
    ScrollRecordToTop(r.upperView, link->paragraph, link->paragraphEnd);
    SetMarkSpan(r.upperView, link->markStart, link->markEnd);
    SetMarkSpan(r.lowerView, link->line + 2, link->lineEnd);
    // The lower pane stays on the line clicked, though another comment may
    // come first for that paragraph.
    r.followedParagraph = UpperTopParagraph(r);
    return true;
}

Place HerePlace(const ReaderSession& r) {
    return Place{r.lesson, TopLineOffset(r.upperView), TopLineOffset(r.lowerView)};
}

void RecordJumpFrom(ReaderSession& r, const Place& here) {
    if (r.quitting || !r.upperView) return;
    RecordJump(&r.history, here);
}

bool ShowPlace(ReaderSession& r, const Place& place) {
    if (r.quitting || !r.upperView) return false;
    // The one step that can fail, so it comes before either view is scrolled or unmarked.
    if (place.article != r.lesson && LoadArticlePair(r, place.article) != 0) return false;
    ScrollToLineOffset(r.upperView, place.upperTop);
    ScrollToLineOffset(r.lowerView, place.lowerTop);
    // Search hits belong to the place being left and are cleared along with the marks.
    SetHitSpan(r.upperView, 0, 0);
    SetHitSpan(r.lowerView, 0, 0);
    ClearMarks(r);
    // The lower pane stays where the place had it.
    r.followedParagraph = UpperTopParagraph(r);
    return true;
}

bool GoBackPlace(ReaderSession& r) {
    return StepPlace(r, true);
}

bool GoForwardPlace(ReaderSession& r) {
    return StepPlace(r, false);
}
