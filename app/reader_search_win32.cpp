#include "app/reader_search_win32.h"

#include <cstring>
#include <new>

#include "app/find_all_win32.h"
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
    double paintMs;
};

ReaderWindow& Of(void* context) {
    return *static_cast<SearchJoin*>(context)->reader;
}

ArticleFoldCache* Cache(ReaderWindow& reader) {
    if (!reader.searchCache) {
        reader.searchCache = new (std::nothrow) ArticleFoldCache;
        if (reader.searchCache) {
            std::memset(reader.searchCache, 0, sizeof *reader.searchCache);
            reader.searchCache->fillLoader = LoadArticleQuietly;
        }
    }
    return reader.searchCache;
}

int RunFromDialog(void* context, HWND owner) {
    return RunReaderSearch(*static_cast<ReaderWindow*>(context), owner);
}

int FindAllFromDialog(void* context, HWND owner) {
    return RunFindAll(*static_cast<ReaderWindow*>(context), owner);
}


// The walk's view of the window's session, its hooks acting on the window.
SearchContext ContextOf(ReaderWindow& reader, SearchJoin& join, HWND owner) {
    ReaderSession& s = reader.session;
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
        const double t = TraceClock();
        RepaintPanes(Of(r), flags);
        static_cast<SearchJoin*>(r)->paintMs += TraceClock() - t;
    };
    c.hooks.hitLanded = [](void* r) { SyncBookmarkCheck(Of(r), kMenuCheckSet); };
    return c;
}

}  // namespace

int RunReaderSearch(ReaderWindow& reader, HWND owner) {
    ReaderSession& s = reader.session;
    if (s.quitting || !s.upperView) return kSearchNothing;
    const double t0 = TraceClock();
    SearchJoin join{&reader, 0};
    SearchContext c = ContextOf(reader, join, owner);
    const int result = RunSearch(&c);

    const long micros = long((TraceClock() - t0) * 1000);
    TextView* pane = CurrentPaneView(s);
    TraceMarker("search %d article %u at %u in %ld us, painting %ld us", result,
                unsigned(s.lesson + (pane && pane == s.lowerView ? 1 : 0)),
                unsigned(pane ? pane->hitStart : 0), micros, long(join.paintMs * 1000));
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
    params.runFindAll = FindAllFromDialog;
    params.context = &reader;
    const INT_PTR result = ShowSearchDialog(reader.instance, reader.mainWindow, &params);
    if (result == 2 && FindAllWindow()) {
        // The owner took the activation back when the dialog ended.
        SetForegroundWindow(FindAllWindow());
        SetFocus(FindAllWindow());
        return;
    }
    if (result == kSearchHit && !s.quitting) {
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

bool ShowReaderFoundHit(ReaderWindow& reader, const FoundHit& hit) {
    ReaderSession& s = reader.session;
    if (s.quitting || !s.upperView || hit.article < kFirstArticle || hit.article > kLastArticle) return false;
    const uint16_t chapter = uint16_t(hit.article % 2 ? hit.article : hit.article - 1);
    if (s.lesson != chapter || !s.upperView->text) {
        // The pair comes in without a repaint of its own: the hit's one
        // repaint below draws it.
        auto repaint = s.hooks.repaint;
        s.hooks.repaint = nullptr;
        const int moved = GoToArticle(s, chapter);
        s.hooks.repaint = repaint;
        if (moved != 0) return false;
    }
    TextView* view = hit.article % 2 ? s.upperView : s.lowerView;
    if (!view || !view->text) return false;
    MakePaneCurrent(reader, view);
    SearchJoin join{&reader, 0};
    SearchContext c = ContextOf(reader, join, reader.mainWindow);
    return ShowSearchHit(&c, view, hit.hitEnd - 1, hit.hitEnd - hit.hitStart) == kSearchHit;
}

ArticleFoldCache* ReaderSearchCache(ReaderWindow& reader) {
    return Cache(reader);
}
