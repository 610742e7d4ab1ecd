#include "app/navigation.h"

#include "settings/alloc.h"
#include "settings/reader_state.h"
#include "store/article_store.h"
#include "store/message.h"
#include "view/text_view.h"

namespace {
NavigationHooks g_hooks{};

constexpr int32_t kLastChapter = kLastArticle - 1;

void WarnResourceNotFound(void* window) {
    MessageRequest box;
    box.text = u"Resource not found";
    box.caption = u"Error";
    box.icon = MessageIcon::Warning;
    box.owner = window;
    ShowMessage(box);
}

// Article n, or null. Numbers outside the stored range have no resource.
uint8_t* LoadNumbered(int32_t n) {
    if (n < kFirstArticle || n > kLastArticle) return nullptr;
    int code = 0;
    return LoadArticle(n, &code);
}

// Hands a freshly loaded article to a view; a layout that did not take the
// text leaves it with us, so it is released here. True when the view took it.
bool GiveText(TextView* view, uint8_t* text, bool release) {
    // A refused text leaves the old one in place, but the layout has already
    // cleared its row counts: without them the pane could no longer scroll
    // and would jump to its top at the next paint.
    const uint8_t* old = view->text;
    const uint16_t rowCount = view->rowCount, lastPageStart = view->lastPageStart;
    const uint16_t hitStart = view->hitStart, hitEnd = view->hitEnd;
    LayoutText(view, text, release);
    if (view->text == text) return true;
    PlainFree(text);
    if (old && view->text == old) {
        view->rowCount = rowCount;
        view->lastPageStart = lastPageStart;
        view->hitStart = hitStart;
        view->hitEnd = hitEnd;
    }
    return false;
}

bool Usable() {
    return !Reader().quitting && Reader().upperView != nullptr;
}
}  // namespace

NavigationHooks SetNavigationHooks(const NavigationHooks& hooks) {
    NavigationHooks old = g_hooks;
    g_hooks = hooks;
    return old;
}

void SetCurrentArticle(uint16_t n) {
    ReaderState& r = Reader();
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

int GoToArticle(void* window, uint32_t n) {
    if (!Usable()) return 1;
    ReaderState& r = Reader();
    uint16_t remembered = r.lesson;
    bool reload = n == kReloadSentinel;
    if (!reload) SetCurrentArticle(static_cast<uint16_t>(n));
    uint8_t* text = LoadNumbered(r.lesson);
    if (!text) {
        r.lesson = remembered;
        return 1;
    }
    // An article the layout refuses (damaged data) counts as not loaded.
    if (!GiveText(r.upperView, text, true)) {
        r.lesson = remembered;
        return 1;
    }
    r.upperView->firstRow = 0;
    if (!reload) LoadLowerArticle(window);
    if (g_hooks.repaint) g_hooks.repaint(window, kRepaintNewArticle);
    if (g_hooks.articleChanged) g_hooks.articleChanged(window);
    return 0;
}

void StepArticle(void* window, int32_t delta) {
    GoToArticle(window, static_cast<uint32_t>(StepTarget(Reader().lesson, delta)));
}

void NextArticle(void* window) {
    StepArticle(window, 2);
}

void PreviousArticle(void* window) {
    StepArticle(window, -2);
}

void LoadLowerArticle(void* window) {
    ReaderState& r = Reader();
    if (r.quitting || !r.lowerView) return;
    uint8_t* text = LoadNumbered(static_cast<int32_t>(r.lesson) + 1);
    if (!text) {
        WarnResourceNotFound(window);
        return;
    }
    // A refused commentary is not shown: the old one stays where it was.
    if (GiveText(r.lowerView, text, true)) r.lowerView->firstRow = 0;
}

void LoadStartupPair(void* window) {
    if (!Usable()) return;
    ReaderState& r = Reader();
    uint8_t* text = LoadNumbered(r.lesson);
    if (!text) {
        WarnResourceNotFound(window);
        return;
    }
    GiveText(r.upperView, text, false);
    r.upperView->firstRow = r.lastPosition;
    LoadLowerArticle(window);
    if (r.lowerView) r.lowerView->firstRow = r.bottomLastPosition;
    if (g_hooks.updateBothBars) g_hooks.updateBothBars();
}
