#include "app/navigation.h"

#include "app/follow.h"
#include "app/pane_layout.h"

#include "base/alloc.h"
#include "base/message.h"
#include "store/article_store.h"
#include "view/line_geometry.h"
#include "view/text_view.h"

namespace {

constexpr int32_t kLastChapter = kLastArticle - 1;

void WarnResourceNotFound(void* window) {
    MessageRequest box;
    box.text = u"Resource not found";
    box.caption = u"Error";
    box.icon = MessageIcon::Warning;
    box.owner = window;
    ShowMessage(box);
}

// Article n, or null; *bytes: what may be read of it (text and zero tail).
// Numbers outside the stored range have no resource.
uint8_t* LoadNumbered(int32_t n, uint32_t* bytes) {
    uint32_t length = 0;
    uint8_t* text = LoadArticleTelling(n, &length);
    *bytes = text ? length + kArticleTailBytes : 0;
    return text;
}

// Hands a freshly loaded article to a view; a layout that did not take the
// text leaves it with us, so it is released here. True when the view took it.
// A refused text leaves the view as it was.
bool GiveText(TextView* view, uint8_t* text, uint32_t bytes, bool release) {
    LayoutTextSized(view, text, bytes, release);
    if (view->text == text) return true;
    PlainFree(text);
    return false;
}

bool Usable(const ReaderSession& r) {
    return !r.quitting && r.upperView != nullptr;
}

void Repaint(ReaderSession& r, uint32_t flags) {
    if (r.hooks.repaint) r.hooks.repaint(r.hooks.context, flags);
}
}  // namespace

uint8_t* LoadArticleTelling(int32_t n, uint32_t* textLength) {
    if (n < kFirstArticle || n > kLastArticle) return nullptr;
    int code = 0;
    uint8_t* text = LoadArticleWithLength(n, &code, textLength);
    if (!text && code == kShortOutput) {
        MessageRequest box;
        box.text = kShortOutputText;
        ShowMessage(box);
    }
    return text;
}

void SetCurrentArticle(ReaderSession& r, uint16_t n) {
    if (n == 0) {
        if (r.lesson == 0) {
            r.lesson = 1;
            r.lastPosition = 0;
        }
    } else if (n != r.lesson) {
        r.lesson = n;
        r.lastPosition = 0;
    }
}

int32_t StepTarget(int32_t current, int32_t delta) {
    int32_t m = current + delta;
    if (m > kLastArticle)
        m = 1;
    else if (m < 1)
        m = kLastChapter;
    return m;
}

namespace {

// The upper pane for n (the current number for the reload sentinel), and the
// lower one unless reloading: 0, or 1 with the number put back.
int LoadPair(ReaderSession& r, uint32_t n) {
    if (!Usable(r)) return 1;
    uint16_t remembered = r.lesson;
    bool reload = n == kReloadSentinel;
    if (!reload) SetCurrentArticle(r, static_cast<uint16_t>(n));
    uint32_t bytes = 0;
    uint8_t* text = LoadNumbered(r.lesson, &bytes);
    if (!text) {
        r.lesson = remembered;
        return 1;
    }
    // An article the layout refuses (damaged data) counts as not loaded.
    if (!GiveText(r.upperView, text, bytes, true)) {
        r.lesson = remembered;
        return 1;
    }
    r.upperBytes = bytes;
    SetTopRow(r.upperView, 0);
    if (reload)
        PairLoaded(r);
    else
        LoadLowerArticle(r);
    return 0;
}

}  // namespace

int LoadArticlePair(ReaderSession& r, uint16_t n) {
    return LoadPair(r, n);
}

int GoToArticle(ReaderSession& r, uint32_t n) {
    const Place here = HerePlace(r);
    if (LoadPair(r, n) != 0) return 1;
    if (n != kReloadSentinel) RecordJumpFrom(r, here);
    Repaint(r, kRepaintAll);
    if (r.hooks.articleChanged) r.hooks.articleChanged(r.hooks.context);
    return 0;
}

void StepArticle(ReaderSession& r, int32_t delta) {
    GoToArticle(r, static_cast<uint32_t>(StepTarget(r.lesson, delta)));
}

void NextArticle(ReaderSession& r) {
    StepArticle(r, 2);
}

void PreviousArticle(ReaderSession& r) {
    StepArticle(r, -2);
}

void LoadLowerArticle(ReaderSession& r) {
    if (r.quitting || !r.lowerView) return;
    uint32_t bytes = 0;
    uint8_t* text = LoadNumbered(static_cast<int32_t>(r.lesson) + 1, &bytes);
    if (!text) {
        WarnResourceNotFound(r.hooks.owner);
        PairLoaded(r);
        return;
    }
    // A refused commentary is not shown: the old one stays where it was.
    if (GiveText(r.lowerView, text, bytes, true)) {
        r.lowerBytes = bytes;
        SetTopRow(r.lowerView, 0);
    }
    PairLoaded(r);
}

TextView* LoadHitPair(ReaderSession& r, const SearchHit& hit) {
    if (!Usable(r) || hit.article < kFirstArticle || hit.article > kLastArticle) return nullptr;
    TextView* view = hit.lower ? r.lowerView : r.upperView;
    const int32_t shown = int32_t(r.lesson) + (hit.lower ? 1 : 0);
    if (view && view->text && shown == hit.article) return view;
    // Another pair: the hit's chapter above its commentary.
    if (LoadPair(r, static_cast<uint16_t>(ChapterOfArticle(hit.article))) != 0) return nullptr;
    view = hit.article % 2 != 0 ? r.upperView : r.lowerView;
    return view && view->text && int32_t(r.lesson) + (view == r.lowerView ? 1 : 0) == hit.article ? view
                                                                                                  : nullptr;
}

void PlaceHit(ReaderSession& r, TextView* view, const SearchHit& hit) {
    if (!view) return;
    ScrollToOffset(view, int32_t(hit.end) - 1);
    // A highlight left from an earlier hit (in this pane or the other) would
    // otherwise stay on screen beside the new one.
    SetHitSpan(r.upperView, 0, 0);
    SetHitSpan(r.lowerView, 0, 0);
    SetHitSpan(view, hit.start, hit.end);
    // A hit in the commentary is that pane's own move: following leaves it
    // there until the upper pane moves.
    if (view == r.lowerView) r.followedParagraph = TopRecord(r.upperView, r.upperBytes, nullptr);
}

void LoadStartupPair(ReaderSession& r) {
    if (!Usable(r)) return;
    uint32_t bytes = 0;
    uint8_t* text = LoadNumbered(r.lesson, &bytes);
    if (!text) {
        WarnResourceNotFound(r.hooks.owner);
        return;
    }
    if (GiveText(r.upperView, text, bytes, false)) r.upperBytes = bytes;
    SetTopRow(r.upperView, r.lastPosition);
    LoadLowerArticle(r);
    if (r.lowerView) SetTopRow(r.lowerView, r.bottomLastPosition);
    // Both panes open where the last run left them: that counts as followed.
    r.followedParagraph = TopRecord(r.upperView, r.upperBytes, nullptr);
    if (r.hooks.updateBothBars) r.hooks.updateBothBars(r.hooks.context);
}
