// The whole-text search: from where the reader is (the current pane, just
// after the last hit or at the top of the visible text) through the
// following articles up to 1050, on from article 1 and back to the starting
// article. The walk only finds: it names the hit (its article, the pane that
// shows it and its codes) and leaves the panes as they are. The application
// shows the hit; RunSearch joins the two and says "Not Found!".
//
// Portable: the reader window hands in its state and a loader of articles.
#pragma once
#include <cstdint>

#include "search/fold_cache.h"
#include "view/text_view.h"

// A fraction code of 9 or less (Minimal) makes the walk skip commentaries.
constexpr int32_t kMinimalFractionLimit = 9;

// A decoded article (with its zero tail) that the caller owns and releases
// with PlainFree, or nullptr.
using ArticleLoader = uint8_t* (*)(void* context, int32_t number);

// The reader's state as the walk sees it; the walk changes none of it.
struct SearchContext {
    uint16_t currentArticle;      // the chapter in the upper pane
    TextView* upperView;          // the chapter pane
    TextView* lowerView;          // the commentary pane
    TextView* currentView;        // the current pane; null means the upper one
    int32_t fractionCode;         // the lower pane's fraction code
    const uint8_t* searchString;  // the pattern, 0-terminated; empty: no search
    ArticleFoldCache* cache;      // optional: what earlier walks kept
    ArticleLoader load;           // the articles of the text
    void* loadContext;            // handed back to load
};

// Where a hit is: its article, the pane that shows it (the searched pane for
// a hit in the article it shows, else the lower pane for a commentary) and
// its stored codes [start, end).
struct SearchHit {
    uint16_t article;
    bool lower;
    uint16_t start;
    uint16_t end;
};

// The walk's results.
constexpr int kSearchHit = 1;
constexpr int kSearchNothing = 0;  // empty search string, or nothing found
constexpr int kSearchFailed = -1;  // memory ran out; the search ended at once

// The next hit from where the reader is, into *hit. Moves nothing, shows
// nothing.
int FindNextHit(const SearchContext* context, SearchHit* hit);

// Shows a hit found by the walk; false when it could not be shown (memory).
using SearchHitShower = bool (*)(void* context, const SearchHit& hit);
// The walk, then the hit shown by show, or "Not Found!" (owned by owner), or
// the out-of-memory box. kSearchFailed also when show fails.
int RunSearch(const SearchContext* context, SearchHitShower show, void* showContext, void* owner);

// The walk's "Not Found!" box, owned by owner.
void ShowSearchNotFound(void* owner);
// The box for a search that ran out of memory, owned by owner.
void ShowSearchOutOfMemory(void* owner);

// The chapter whose pair shows article: the article itself when odd.
int32_t ChapterOfArticle(int32_t article);

// The article offset in the current pane from which the search starts: just
// after the last hit in reading order, or the top of the visible text when
// there is no hit or the pane has been scrolled away from it.
int32_t SearchStartOffset(const SearchContext* context);
// The same for one view.
int32_t SearchStartOffsetIn(const TextView* view);

// Just after a hit that starts at hitStart, in reading order: the code below
// it, or the next record when the hit reaches the first text byte of its own
// (its second byte would otherwise send the search over the same record
// again). Where Search Again goes on from.
int32_t OffsetAfterHit(const uint8_t* text, int32_t hitStart);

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
