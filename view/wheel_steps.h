// Wheel deltas added up into whole lines. A high-resolution wheel or a
// touchpad sends less than a notch (120) at a time; each part moves its
// share of the lines a notch moves, and what is left of a line waits for
// the next delta in the same direction.
#pragma once
#include <cstdint>

constexpr int32_t kWheelNotch = 120;                // WHEEL_DELTA
constexpr uint32_t kWheelPageScroll = 0xFFFFFFFFu;  // WHEEL_PAGESCROLL: a page a notch
constexpr uint32_t kMostWheelLinesPerNotch = 1000;  // a wild setting stays within int32

struct WheelSteps {
    int32_t rest = 0;  // delta times lines a notch, not yet moved
};

// The signed lines to move for one WM_MOUSEWHEEL delta: positive towards
// the end (a delta away from the user is negative), 0 while less than a
// line has come together. linesPerNotch is the system's setting; a page is
// pageLines (at least 1).
inline int32_t WheelLines(WheelSteps* steps, int16_t delta, uint32_t linesPerNotch, int32_t pageLines) {
    if (!steps) return 0;
    int64_t lines = linesPerNotch == kWheelPageScroll ? (pageLines > 1 ? pageLines : 1) : linesPerNotch;
    if (lines > int64_t(kMostWheelLinesPerNotch)) lines = kMostWheelLinesPerNotch;
    // A turn the other way starts afresh.
    if (lines == 0 || (delta < 0) != (steps->rest < 0)) steps->rest = 0;
    if (lines == 0) return 0;
    steps->rest += int32_t(delta) * int32_t(lines);
    const int32_t moved = steps->rest / kWheelNotch;
    steps->rest -= moved * kWheelNotch;
    return -moved;
}
