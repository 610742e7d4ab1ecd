#include "app/reader_search_win32.h"

#include <cstring>
#include <new>

#include "app/navigation.h"
#include "app/panes_win32.h"
#include "app/reader_window_win32.h"
#include "app/trace_win32.h"
#include "search/search_dialog_win32.h"
#include "search/search_walk.h"
#include "store/article_store.h"
#include "view/text_view.h"

namespace {

// What the walk's hooks act on: the window, and the time its repaints took.
struct SearchJoin {
    ReaderWindow* reader;
    LONGLONG paintTicks;
};

ReaderWindow& Of(void* context) {
    return *static_cast<SearchJoin*>(context)->reader;
}

LONGLONG Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

long Micros(LONGLONG ticks) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return long(ticks * 1000000 / (f.QuadPart ? f.QuadPart : 1));
}

ArticleFoldCache* Cache(ReaderWindow& reader) {
    if (!reader.searchCache) {
        reader.searchCache = new (std::nothrow) ArticleFoldCache;
        if (reader.searchCache) std::memset(reader.searchCache, 0, sizeof *reader.searchCache);
    }
    return reader.searchCache;
}

int RunFromDialog(void* context, HWND owner) {
    return RunReaderSearch(*static_cast<ReaderWindow*>(context), owner);
}

}  // namespace

int RunReaderSearch(ReaderWindow& reader, HWND owner) {
    ReaderSession& s = reader.session;
    if (s.quitting || !s.upperView) return kSearchNothing;
    const LONGLONG t0 = Now();
    SearchJoin join{&reader, 0};

    SearchContext c{};
    c.currentArticle = s.lesson;
    c.upperView = s.upperView;
    c.lowerView = s.lowerView;
    c.currentView = s.currentView;
    c.fractionCode = s.bottomSection;
    c.searchString = s.searchString;
    c.owner = owner;
    c.cache = Cache(reader);
    c.hooks.context = &join;
    c.hooks.loadArticle = [](void*, int32_t n) -> uint8_t* {
        if (n < kFirstArticle || n > kLastArticle) return nullptr;
        return LoadArticle(n, nullptr);
    };
    c.hooks.setCurrentArticle = [](void* r, uint16_t n) { SetCurrentArticle(Of(r).session, n); };
    c.hooks.setCurrentPane = [](void* r, TextView* view) { MakePaneCurrent(Of(r), view); };
    c.hooks.reloadUpperPane = [](void* r) { GoToArticle(Of(r).session, kReloadSentinel); };
    c.hooks.loadLowerPane = [](void* r) { LoadLowerArticle(Of(r).session); };
    c.hooks.repaint = [](void* r, uint32_t flags) {
        const LONGLONG t = Now();
        RepaintPanes(Of(r), flags);
        static_cast<SearchJoin*>(r)->paintTicks += Now() - t;
    };
    c.hooks.hitLanded = [](void* r) { SyncBookmarkCheck(Of(r), kMenuCheckSet); };
    const int result = RunSearch(&c);

    const long micros = Micros(Now() - t0);
    TextView* pane = CurrentPaneView(s);
    TraceMarker("search %d article %u at %u in %ld us, painting %ld us", result,
                unsigned(s.lesson + (pane && pane == s.lowerView ? 1 : 0)),
                unsigned(pane ? pane->hitStart : 0), micros, Micros(join.paintTicks));
    return result;
}

void ShowReaderSearchDialog(ReaderWindow& reader) {
    ReaderSession& s = reader.session;
    if (s.quitting) return;
    SearchDialogParams params{};
    params.font = s.upperView ? &s.upperView->font : &s.font;
    params.displayBase = s.font.displayBase;
    params.searchString = s.searchString;
    params.runSearch = RunFromDialog;
    params.context = &reader;
    if (ShowSearchDialog(reader.instance, reader.mainWindow, &params) == kSearchHit && !s.quitting) {
        // Where the dialog lay, the platform may repaint the panes as it
        // goes: the banner is drawn again over that repaint.
        UpdateWindow(reader.mainWindow);
        DrawLocationBanner(CurrentPaneView(s));
    }
}

void ReleaseSearchCache(ReaderWindow& reader) {
    if (!reader.searchCache) return;
    ResetFoldCache(reader.searchCache);
    delete reader.searchCache;
    reader.searchCache = nullptr;
}
