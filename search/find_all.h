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
#include "store/char_code.h"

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

// What of a row's context fits room pixels: [*begin, *end), whole words
// dropped from the side farther from the hit first, the hit kept; a hit word
// wider than the room loses letters from its ends, each letter with the
// point stored before it. widthOf gives the width of codes[b, e).
template <typename WidthOf>
void FitContext(const uint8_t* codes, int32_t size, int32_t markStart, int32_t markEnd, int32_t room,
                WidthOf widthOf, int32_t* begin, int32_t* end);

// --- template definition ---

template <typename WidthOf>
void FitContext(const uint8_t* codes, int32_t size, int32_t markStart, int32_t markEnd, int32_t room,
                WidthOf widthOf, int32_t* begin, int32_t* end) {
    int32_t b = 0, e = size;
    const int32_t ms = markStart < 0 ? 0 : (markStart > size ? size : markStart);
    const int32_t me = markEnd < ms ? ms : (markEnd > size ? size : markEnd);
    // A word at a time: up to and past the next space from the start, back
    // to and before the previous space from the end.
    while (e > b && widthOf(b, e) > room) {
        const bool fromStart = ms - b > e - me;
        if (fromStart && b < ms) {
            int32_t q = b;
            while (q < ms && codes[q] != 0x20) ++q;
            if (q >= ms) break;  // the word holds the hit
            while (q < ms && codes[q] == 0x20) ++q;
            b = q;
        } else if (e > me) {
            int32_t q = e;
            while (q > me && codes[q - 1] != 0x20) --q;
            if (q <= me) break;
            while (q > me && codes[q - 1] == 0x20) --q;
            e = q;
        } else {
            break;
        }
    }
    // Still too wide: letters, never a point without its letter.
    while (e > b && widthOf(b, e) > room) {
        if (ms - b > e - me || e <= me) {
            b += (b + 1 < e && IsPointCode(codes[b])) ? 2 : 1;
        } else {
            e -= (e - 2 >= b && IsPointCode(codes[e - 2])) ? 2 : 1;
        }
    }
    if (b > e) b = e;
    *begin = b;
    *end = e;
}
