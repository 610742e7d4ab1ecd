// Back and Forward through the places the reader jumped from, as a browser
// keeps them: a jump records where the reader was and cuts the forward list;
// Back and Forward each record where the reader is on the other list. The
// last kHistoryPlaces places are kept, the oldest dropped first, for the
// run only. Portable and free of allocation.
#pragma once
#include <cstdint>

constexpr int32_t kHistoryPlaces = 100;

// Where the reader is: the chapter and the article offset of each pane's top
// line (TopLineOffset; -1 when a pane has no lines).
struct Place {
    uint16_t article;
    int32_t upperTop;
    int32_t lowerTop;
};

inline bool SamePlace(const Place& a, const Place& b) {
    return a.article == b.article && a.upperTop == b.upperTop && a.lowerTop == b.lowerTop;
}

// Back and forward together never hold more than kHistoryPlaces places.
struct PlaceHistory {
    Place back[kHistoryPlaces];  // a ring: the newest at (backFirst + backCount - 1) % kHistoryPlaces
    int32_t backFirst = 0;
    int32_t backCount = 0;
    Place forward[kHistoryPlaces];  // a stack: the next place forward at forwardCount - 1
    int32_t forwardCount = 0;
};

// Empties both lists.
void ClearHistory(PlaceHistory* history);

// A jump leaves here: it becomes the newest place behind and the forward list
// is cut. A place equal to the newest behind is kept once.
void RecordJump(PlaceHistory* history, const Place& here);

// Back: true with the place to go to in *to, here going on the forward list
// (here is a copy, so to may be the caller's own place);
// false (nothing changed) when no place is behind.
bool GoBack(PlaceHistory* history, Place here, Place* to);

// Forward: true with the place to go to in *to, here going behind; false
// (nothing changed) when no place is ahead.
bool GoForward(PlaceHistory* history, Place here, Place* to);

inline bool CanGoBack(const PlaceHistory& history) {
    return history.backCount > 0;
}
inline bool CanGoForward(const PlaceHistory& history) {
    return history.forwardCount > 0;
}
