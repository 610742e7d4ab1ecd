#include "settings/stored_checks.h"

#include <algorithm>
#include <cstdint>

#include "settings/settings_store.h"

namespace {
// SW_* numbers.
constexpr int32_t kShowHide = 0;
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMinimized = 2;
constexpr int32_t kShowNoActivate = 4;
constexpr int32_t kMinimize = 6;
constexpr int32_t kShowMinNoActive = 7;
constexpr int32_t kShowNa = 8;
constexpr int32_t kForceMinimize = 11;
constexpr int32_t kShowMax = 11;

// The pane split for a client of 640 x 480 with a 28-pixel toolbar: each
// pane must keep room for a line of the largest default style (20 pt at
// 96 dpi, about 32 pixels).
constexpr int64_t kReferenceWidth = 640;
constexpr int64_t kReferenceHeight = 480;
constexpr int64_t kReferenceToolbar = 28;
constexpr int64_t kLineRoom = 32;
}  // namespace

bool UsableFontSize(int32_t size) {
    return size == 0 || (size >= kMinFontSize && size <= kMaxFontSize);
}

bool UsableBottomSection(int32_t code) {
    if (code < 1 || code > 99) return false;
    const int32_t n = code / 10, d = code % 10;
    return d > 0 && n < d;
}

bool UsableDisplayBase(int32_t base) {
    return base == kDisplayBaseUnicode || base == kDisplayBaseLegacy || base == kDisplayBaseLegacyLatin;
}

bool UsableGutterWidth(int32_t gutter) {
    if (gutter < 0) return false;
    const int64_t g = gutter;
    const int64_t width = kReferenceWidth - 2 * g;
    const int64_t height = kReferenceHeight - 2 * g - kReferenceToolbar;
    if (width < kLineRoom || height < 2 * kLineRoom) return false;
    const int64_t lower = height / 2;
    const int64_t upper = height - lower - 2;
    return lower >= kLineRoom && upper >= kLineRoom;
}

Placement CheckPlacement(int32_t left, int32_t top, int32_t width, int32_t height, int32_t showCommand,
                         int32_t processShowCommand, const PlacementRect* workAreas, int workAreaCount) {
    Placement p{};
    switch (showCommand) {
        case kShowHide:
        case kShowMinimized:
        case kMinimize:
        case kShowMinNoActive:
        case kForceMinimize:
        case kShowNoActivate:
        case kShowNa:
            // The reader itself only stores normal or maximised. One that
            // starts minimised, hidden or inactive looks as if it had not
            // started, and has no keyboard focus.
            p.showCommand = kShowNormal;
            break;
        default:
            p.showCommand = (showCommand < 0 || showCommand > kShowMax) ? processShowCommand : showCommand;
            break;
    }
    if (width <= 0 && height <= 0) return p;  // nothing stored: the platform's place
    if (width < kMinWindowWidth || height < kMinWindowHeight) {
        p.centre = true;
        return p;
    }
    // The size first: the platform would cut a larger one down anyway, and a
    // rectangle that meets a screen only through an impossible width lands
    // wholly off it.
    for (int i = 0; i < workAreaCount && workAreas; ++i) {
        const PlacementRect& a = workAreas[i];
        const int64_t w = std::min<int64_t>(width, int64_t(a.right) - a.left);
        const int64_t h = std::min<int64_t>(height, int64_t(a.bottom) - a.top);
        if (w < kMinWindowWidth || h < kMinWindowHeight) continue;
        const int64_t right = int64_t(left) + w, bottom = int64_t(top) + h;
        if (left < a.right && right > a.left && top < a.bottom && bottom > a.top) {
            p.move = true;
            p.left = left;
            p.top = top;
            p.width = static_cast<int32_t>(w);
            p.height = static_cast<int32_t>(h);
            return p;
        }
    }
    p.centre = true;
    return p;
}
