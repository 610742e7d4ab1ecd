// The whole-text search: from where the reader is (the current pane, just
// after the last hit or at the top of the visible text) through the
// following articles up to 1050, on from article 1 and back to the starting
// article. A hit brings its chapter and commentary into the panes, makes the
// hit's pane current, scrolls to it, highlights it and draws the location
// banner; without one the search says "Not Found!".
//
// Portable: the reader window hands in its state and the operations that act
// on the window through SearchContext and SearchHooks.
#pragma once
#include <cstdint>

#include "search/fold_cache.h"
#include "view/text_view.h"

constexpr uint32_t kSearchRepaintAll = 0x1FF;  // upper pane erased, lower section

// A fraction code of 9 or less (Minimal) makes the walk skip commentaries.
constexpr int32_t kMinimalFractionLimit = 9;

// The operations of the reader window that the search needs. context is
// handed back to each; a null member is skipped.
struct SearchHooks {
    void* context;
    // A decoded article (with its zero tail) that the caller of the hook
    // owns and releases with PlainFree, or nullptr (LoadArticle).
    uint8_t* (*loadArticle)(void* context, int32_t number);
    // The current article number becomes number (SetCurrentArticle).
    void (*setCurrentArticle)(void* context, uint16_t number);
    // The current pane, and with it the current scroll bar, becomes view.
    void (*setCurrentPane)(void* context, TextView* view);
    // Reloads the upper pane for the current number and leaves the lower
    // one (GoToArticle with the reload sentinel).
    void (*reloadUpperPane)(void* context);
    // Loads article current + 1 into the lower pane (LoadLowerArticle).
    void (*loadLowerPane)(void* context);
    // RepaintPanes of the main window with a repaint flag code.
    void (*repaint)(void* context, uint32_t flags);
    // A hit has landed and the panes show it (SyncBookmarkCheck).
    void (*hitLanded)(void* context);
};

// The reader's state as the search sees it; the walk keeps currentArticle
// and currentView in step with what it asks the hooks to do.
struct SearchContext {
    uint16_t currentArticle;      // the chapter in the upper pane
    TextView* upperView;          // the chapter pane
    TextView* lowerView;          // the commentary pane
    TextView* currentView;        // the current pane; null means the upper one
    int32_t fractionCode;         // the lower pane's fraction code
    const uint8_t* searchString;  // the pattern, 0-terminated; empty: no search
    void* owner;                  // owns the "Not Found!" box (HWND)
    ArticleFoldCache* cache;      // optional: what earlier walks kept
    SearchHooks hooks;
};

// RunSearch's results.
constexpr int kSearchHit = 1;
constexpr int kSearchNothing = 0;  // empty search string, or "Not Found!" shown
constexpr int kSearchFailed = -1;  // memory ran out; the search ended at once

int RunSearch(SearchContext* context);

// After a hit: fixes the current article number and the current pane, and
// reloads the other pane of a changed pair. startArticle is S, the article
// the search started in; sameArticle tells whether the hit lies in it.
void SettleHitPane(SearchContext* context, int32_t startArticle, bool sameArticle);

// The article offset in the current pane from which the search starts: just
// after the last hit in reading order, or the top of the visible text when
// there is no hit or the pane has been scrolled away from it.
int32_t SearchStartOffset(const SearchContext* context);
// The same for one view.
int32_t SearchStartOffsetIn(const TextView* view);

// An offset past every article: nothing of the article is searched.
constexpr int32_t kSearchPastEnd = 0x10000;

struct Heading {
    const uint8_t* codes;  // nullptr when absent
    int32_t length;        // 0 when absent
};
struct Headings {
    Heading first;   // a first record with flags 0xDC
    Heading second;  // a 0xD1 record first, or right after the 0xDC record
};
Headings FindHeadings(const uint8_t* text);

// The banner near the bottom of the view: its headings in red on yellow
// inside a red, white and blue frame, in the view's display mode. It stays
// until the pane is repainted.
void DrawLocationBanner(TextView* view);

// n one-pixel outlines of box in colour, each one pixel inside the one
// before; box ends n pixels smaller on every side.
void DrawFrames(Surface* dc, Rect* box, Colour colour, int n);

// Whether LayoutText would take the article (a usable first record).
bool ArticleCanBeShown(const uint8_t* text);
