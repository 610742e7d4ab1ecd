/*
 * Runs the text search over what the window shows and puts a found hit on the panes. A walk gets a
 * SearchContext filled from the session and a callback; for a hit the callback loads its pair,
 * makes its pane current and repaints, and the result code goes back to the dialog or command that
 * asked. The fold cache hangs on the ReaderWindow from its first use until ReleaseSearchCache.
 * Dialogs run their own message loop, so the session can end underneath them and the quitting flag
 * is tested again afterwards.
 */
#include "app/reader_search_win32.h"

#include <cstring>
#include <new>

#include "app/find_all_win32.h"
#include "app/follow.h"
#include "app/navigation.h"
#include "app/panes_win32.h"
#include "app/reader_window_win32.h"
#include "app/trace_win32.h"
#include "search/search_dialog_win32.h"
#include "search/search_walk.h"
#include "store/article_store.h"
#include "view/text_view.h"

namespace {

// A search's window, and the time its repaint took (for the trace).
struct SearchJoin {
    ReaderWindow* reader;
    double paintMs;
};

ArticleFoldCache* Cache(ReaderWindow& reader) {
    if (!reader.searchCache) {
        reader.searchCache = new (std::nothrow) ArticleFoldCache;
        if (reader.searchCache) {
            // Plain new may leave members unset, so the whole struct is zeroed before its loader
            // is filled in. A failed allocation stays null and the next call tries again.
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

// The walk's view of the window's session.
SearchContext ContextOf(ReaderWindow& reader) {
    ReaderSession& s = reader.session;
    SearchContext c{};
    c.currentArticle = s.lesson;
    c.upperView = s.upperView;
    c.lowerView = s.lowerView;
    c.currentView = s.currentView;
    c.fractionCode = s.bottomSection;
    c.searchString = s.searchString;
    c.cache = Cache(reader);
    c.load = [](void*, int32_t n) -> uint8_t* { return LoadArticleTelling(n); };
    return c;
}

bool ShowHit(ReaderWindow& reader, const SearchHit& hit, double* paintMs) {
    ReaderSession& s = reader.session;
    if (s.quitting || !s.upperView) return false;
    // Taken before LoadHitPair, which may replace the pair shown. It is recorded only after the
    // load succeeded, so a hit that cannot be shown adds no place here.
    const Place here = HerePlace(s);
    TextView* view = LoadHitPair(s, hit);
    if (!view) return false;
    // A hit is a jump: Back returns to where the reader was before it.
    RecordJumpFrom(s, here);
    MakePaneCurrent(reader, view);
    PlaceHit(s, view, hit);
    // One repaint draws the panes and the highlight together.
    const double t = TraceClock();
    RepaintPanes(reader, kRepaintAll);
    // Added up, not assigned, because one SearchJoin serves the whole walk; ShowReaderHit passes
    // null and skips the timing.
    if (paintMs) *paintMs += TraceClock() - t;
    SyncBookmarkCheck(reader, kMenuCheckSet);
    DrawLocationBanner(view);
    return true;
}

bool ShowFromWalk(void* context, const SearchHit& hit) {
    auto* join = static_cast<SearchJoin*>(context);
    return ShowHit(*join->reader, hit, &join->paintMs);
}

}  // namespace

int RunReaderSearch(ReaderWindow& reader, HWND owner) {
    ReaderSession& s = reader.session;
    if (s.quitting || !s.upperView) return kSearchNothing;
    const double t0 = TraceClock();
    SearchJoin join{&reader, 0};
    const SearchContext c = ContextOf(reader);
    const int result = RunSearch(&c, ShowFromWalk, &join, owner);

    const long micros = long((TraceClock() - t0) * 1000);
    // Read after the walk, since a hit may have changed the current pane. The lower pane shows the
    // article after the chapter: with lesson 5 and the lower pane current, the trace names article
    // 6.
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
    if (result == 2 && reader.findAll.window) {
        // The owner took the activation back when the dialog ended.
        SetForegroundWindow(reader.findAll.window);
        SetFocus(reader.findAll.window);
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
    // The reset comes first because it needs the struct to find what it holds.
    ResetFoldCache(reader.searchCache);
    delete reader.searchCache;
    reader.searchCache = nullptr;
}

bool ShowReaderHit(ReaderWindow& reader, const SearchHit& hit) {
    return ShowHit(reader, hit, nullptr);
}

bool ShowReaderFoundHit(ReaderWindow& reader, const FoundHit& hit) {
    // An even article number sets the second member: article 8 gives true, article 7 gives false.
    return ShowReaderHit(reader, SearchHit{hit.article, hit.article % 2 == 0, hit.hitStart, hit.hitEnd});
}

ArticleFoldCache* ReaderSearchCache(ReaderWindow& reader) {
    return Cache(reader);
}
