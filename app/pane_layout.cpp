/*
 * Computes where the two panes, the band and the scroll bars go, and how many rows an input moves
 * a pane. InitialPaneEdges gives the starting rectangle and LayoutSize the size to share out,
 * which SplitPaneGeometry divides by the fraction code. The input functions return signed rows,
 * negative towards the start of the text. Nothing here keeps state or changes a view; the caller
 * applies the numbers.
 */
#include "app/pane_layout.h"

#include <cstdlib>

#include "settings/settings_store.h"
#include "settings/stored_checks.h"
#include "view/text_view.h"

int32_t UsableFractionCode(int32_t code) {
    return UsableBottomSection(code) ? code : kDefaultBottomSection;
}

int32_t LowerShareFor(int32_t height, int32_t code) {
    // The check comes first because code % 10 is the divisor and must not be 0. Code 23 means 2/3:
    // a height of 601 gives 1202 / 3 = 400.
    code = UsableFractionCode(code);
    // 64-bit so that a large height cannot overflow before the division.
    return static_cast<int32_t>(static_cast<int64_t>(height) * (code / 10) / (code % 10));
}

PaneEdges InitialPaneEdges(int32_t clientWidth, int32_t clientHeight, bool hasToolbar, int32_t toolbarHeight,
                           int32_t gutter) {
    PaneEdges r{0, 0, clientWidth, clientHeight};
    if (hasToolbar) r.top += toolbarHeight - 1;
    // Without a toolbar, a height of 600 and gutter 8 give top 8 and bottom 584.
    if (r.bottom - r.top > 2 * gutter) {
        r.top += gutter;
        r.bottom -= 2 * gutter;
    }
    if (r.right - r.left > 2 * gutter) {
        r.left += gutter;
        r.right -= 2 * gutter;
    }
    return r;
}

void LayoutSize(int32_t* width, int32_t* height, bool hasToolbar, int32_t toolbarHeight, int32_t gutter) {
    // Both tests use the size before the toolbar comes off: height 600, gutter 8 and toolbar 30
    // give 584, then 554.
    if (*width > 2 * gutter) *width -= 2 * gutter;
    if (*height > 2 * gutter) *height -= 2 * gutter;
    if (hasToolbar) *height -= toolbarHeight;
}

PaneSplit SplitPaneGeometry(int32_t width, int32_t height, int32_t upperTop, int32_t lowerLeft,
                            int32_t gutter, int32_t scrollWidth, int32_t fractionCode) {
    PaneSplit s{};
    int32_t lower = LowerShareFor(height, fractionCode);
    // The upper pane takes what truncation leaves, so the two shares add up to height. Height 554,
    // code 12, upperTop 37 and gutter 8 give 277 each, bandTop 314 and lowerTop 318.
    int32_t upper = height - lower;
    s.upperWidth = width - scrollWidth;
    s.upperHeight = upper - 2;
    s.paneRight = lowerLeft + width - scrollWidth;
    s.lowerBottom = height - gutter + upperTop + 1;
    s.bandTop = upper + upperTop;
    s.lowerTop = s.bandTop + gutter / 2;
    s.lowerWidth = width - scrollWidth;
    s.lowerHeight = lower;
    s.upperBar = PaneBox{s.paneRight + gutter, upperTop - gutter + 1, scrollWidth, upper + gutter - 1};
    s.lowerBarX = s.paneRight + gutter;
    s.lowerBarY = s.bandTop + 2;
    s.lowerBarWidth = scrollWidth;
    s.lowerHidden = lower <= 0;
    return s;
}

bool HitBox(int32_t left, int32_t top, int32_t width, int32_t height, int32_t gutter, int32_t x, int32_t y) {
    return left - gutter <= x && x <= left + width + gutter && top - gutter <= y && y <= top + height;
}

bool HitPane(const TextView* view, int32_t gutter, int32_t x, int32_t y) {
    if (!view) return false;
    return HitBox(view->left, view->top, view->width, view->height, gutter, x, y);
}

int32_t PageRows(int32_t paintedRows, uint32_t flags, int shift) {
    // Twenty painted rows give 10 in modes 2 and 4, otherwise 19, which keeps one row in view
    // across the turn.
    uint32_t mode = (flags >> shift) & 7u;
    return (mode == 2 || mode == 4) ? paintedRows / 2 : paintedRows - 1;
}

// Search, the article steps and unknown keys leave *rows at 0; only Scroll carries a move.
KeyAction KeyMove(unsigned virtualKey, int32_t paintedRows, uint16_t firstRow, uint16_t lastPageStart,
                  uint32_t flags, int32_t* rows) {
    *rows = 0;
    switch (virtualKey) {
        case kVkReturn:
            return KeyAction::Search;
        case kVkPrior:
            *rows = -PageRows(paintedRows, flags, kKeyPageModeShift);
            return KeyAction::Scroll;
        case kVkNext:
            *rows = PageRows(paintedRows, flags, kKeyPageModeShift);
            return KeyAction::Scroll;
        case kVkEnd:
            *rows = lastPageStart;
            return KeyAction::Scroll;
        case kVkHome:
            *rows = -static_cast<int32_t>(firstRow);
            return KeyAction::Scroll;
        case kVkLeft:
            return KeyAction::PreviousArticle;
        case kVkUp:
            *rows = -1;
            return KeyAction::Scroll;
        case kVkRight:
            return KeyAction::NextArticle;
        case kVkDown:
            *rows = 1;
            return KeyAction::Scroll;
        default:
            return KeyAction::Other;
    }
}

int32_t ScrollBarRows(unsigned scrollCode, uint16_t thumbPosition, int32_t paintedRows, uint16_t firstRow,
                      uint16_t lastPageStart) {
    switch (scrollCode) {
        case kSbLineUp:
            return -1;
        case kSbLineDown:
            return 1;
        case kSbPageUp:
            return 1 - paintedRows;
        case kSbPageDown:
            return paintedRows - 1;
        case kSbThumbPosition:
        case kSbThumbTrack:
            // The thumb names a row to go to, not a distance: position 30 with firstRow 12 moves
            // 18 rows.
            return static_cast<int16_t>(thumbPosition) - static_cast<int32_t>(firstRow);
        case kSbTop:
            return -static_cast<int32_t>(static_cast<int16_t>(firstRow));
        case kSbBottom:
            return static_cast<int32_t>(lastPageStart) - firstRow;
        default:
            return 0;
    }
}

int32_t ClickRows(int32_t paintedRows, uint32_t flags, int32_t coordinate, int32_t middle) {
    // With no rows painted PageRows can be -1; abs leaves the direction to the clicked side alone.
    // A click exactly on the middle moves forward.
    int32_t amount = std::abs(PageRows(paintedRows, flags, kClickPageModeShift));
    return coordinate < middle ? -amount : amount;
}
