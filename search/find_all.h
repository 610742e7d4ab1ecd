// Find All: every hit of the search string over the whole text at once, in
// reading order from chapter 1, with the same matcher and rules as Search
// Again (points ignored, "*" and "?", commentaries skipped in the Minimal
// split): the hits repeated Search Again visits in one round from the top of
// chapter 1, in the order it visits them.
#pragma once
#include <cstdint>
#include <vector>

#include "search/fold_cache.h"
#include "search/search_walk.h"  // ArticleLoader

struct FoundHit {
    uint16_t article;  // the article holding the hit
    uint16_t hitStart;  // as Search Again sets the view's hit: first offset ...
    uint16_t hitEnd;    // ... and one past the last
};

// One row of the results: the hit, the headings the banner shows for its
// article, and a few words around it, all in display (stored) order.
struct FoundRow {
    FoundHit hit;
    std::vector<uint8_t> heading;  // the banner's headings, the first above the second, joined by a space
    std::vector<uint8_t> context;  // the codes around the hit, in stored order
    int32_t markStart;             // the hit within context: [markStart, markEnd)
    int32_t markEnd;
};

// FindAllHits' results besides the count.
constexpr int kFindAllNoMemory = -1;

// Collects every hit of pattern (0-terminated, not empty) into rows; returns
// the number of rows, or kFindAllNoMemory (rows then holds what was found).
// fractionCode: the lower pane's; 9 or less skips commentaries. cache is
// optional and shared with the walk.
int FindAllHits(const uint8_t* pattern, int32_t fractionCode, ArticleFoldCache* cache, ArticleLoader load,
                void* loadContext, std::vector<FoundRow>* rows);

// The words of context kept on each side of a hit.
constexpr int kFindAllContextWords = 4;

// The row for a hit at [hitStart, hitEnd) of article text.
FoundRow MakeFoundRow(const uint8_t* text, uint16_t article, uint16_t hitStart, uint16_t hitEnd);
