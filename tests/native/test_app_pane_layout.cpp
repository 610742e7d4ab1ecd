// Pane geometry and the row amounts of keys, scroll bars, wheel and clicks.
#include <gtest/gtest.h>

#include <vector>

#include "app/pane_layout.h"
#include "settings/settings_store.h"

namespace {

constexpr int32_t kG = 10;
constexpr int32_t kSw = 17;
constexpr int32_t kTb = 26;

struct Layout {
    PaneEdges start;
    PaneSplit split;
};

// What CreatePanes and LayoutPanes compute for a client size.
Layout LayoutFor(int32_t w, int32_t h, int32_t code) {
    Layout l;
    l.start = InitialPaneEdges(w, h, true, kTb, kG);
    int32_t width = w, height = h;
    LayoutSize(&width, &height, true, kTb, kG);
    l.split = SplitPaneGeometry(width, height, l.start.top, l.start.left, kG, kSw, code);
    return l;
}

TEST(AppPaneLayout, WorkedExample800x600) {
    Layout l = LayoutFor(800, 600, 12);
    // Upper pane 763 x 275 at (10, 35).
    EXPECT_EQ(l.start.left, 10);
    EXPECT_EQ(l.start.top, 35);
    EXPECT_EQ(l.split.upperWidth, 763);
    EXPECT_EQ(l.split.upperHeight, 275);
    // Band rows 312 and 313.
    EXPECT_EQ(l.split.bandTop, 312);
    // Lower pane 763 x 277 at (10, 317).
    EXPECT_EQ(l.split.lowerTop, 317);
    EXPECT_EQ(l.split.lowerWidth, 763);
    EXPECT_EQ(l.split.lowerHeight, 277);
    EXPECT_EQ(l.split.paneRight, 773);
    EXPECT_EQ(l.split.lowerBottom, 580);
    // Bars at (783, 26) and (783, 314), both 286 high.
    EXPECT_EQ(l.split.upperBar.x, 783);
    EXPECT_EQ(l.split.upperBar.y, 26);
    EXPECT_EQ(l.split.upperBar.width, 17);
    EXPECT_EQ(l.split.upperBar.height, 286);
    EXPECT_EQ(l.split.lowerBarX, 783);
    EXPECT_EQ(l.split.lowerBarY, 314);
    EXPECT_EQ(LowerBarHeight(l.split.lowerHeight, kG), 286);
}

TEST(AppPaneLayout, MinimalGivesTheUpperPaneEverything) {
    Layout l = LayoutFor(800, 600, 1);
    EXPECT_EQ(l.split.lowerHeight, 0);  // refused by ResizeTextView
    EXPECT_EQ(l.split.upperHeight, 554 - 2);
    EXPECT_EQ(l.split.bandTop, 554 + 35);  // G + 1 rows above the client bottom
    EXPECT_EQ(600 - l.split.bandTop, kG + 1);
    EXPECT_EQ(l.split.lowerTop, l.split.bandTop + kG / 2);
    // A lower pane that never had a height leaves a sliver of G - 1 rows.
    EXPECT_EQ(l.split.lowerBarY, l.split.bandTop + 2);
    EXPECT_EQ(LowerBarHeight(0, kG), kG - 1);
}

TEST(AppPaneLayout, SmallClientKeepsNoGutter) {
    // Neither side exceeds 2G: the gutter is left out in both directions.
    PaneEdges e = InitialPaneEdges(20, 45, true, kTb, kG);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.right, 20);
    EXPECT_EQ(e.top, 25);
    EXPECT_EQ(e.bottom, 45);
    int32_t w = 20, h = 20;
    LayoutSize(&w, &h, false, 0, kG);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
}

TEST(AppPaneLayout, LowerShareByCode) {
    struct Case {
        int32_t code, height, share;
    } cases[] = {
        {14, 554, 138},
        {13, 554, 184},
        {12, 554, 277},
        {23, 554, 369},
        {34, 554, 415},
        {1, 554, 0},
        // Codes that are no fraction fall back to 1/2 rather than divide by 0
        // or give the lower pane more than the whole height.
        {10, 554, 277},
        {20, 554, 277},
        {0, 554, 277},
        {-12, 554, 277},
        {43, 554, 277},
        {100, 554, 277},
        {2147483647, 554, 277},
        // Single digits are 0/d: nothing for the lower pane.
        {5, 554, 0},
        // The whole height would leave the chapter none.
        {99, 554, 277},
        {11, 554, 277},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LowerShareFor(c.height, c.code), c.share) << "code " << c.code;
    }
}

TEST(AppPaneLayout, HitBoxWidensLeftRightAndTopOnly) {
    // Pane at (10, 317), 763 x 277, gutter 10.
    struct Case {
        int32_t x, y;
        bool hit;
    } cases[] = {
        {0, 307, true},    {783, 307, true}, {784, 400, false}, {-1, 400, false},
        {400, 306, false}, {400, 594, true}, {400, 595, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitBox(10, 317, 763, 277, kG, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
}

TEST(AppPaneLayout, KeyMoves) {
    const uint32_t flags = kDefaultFlags;  // keyboard page mode 1
    const uint32_t halfPage = (kDefaultFlags & ~0x00700000u) | 0x00200000u;
    struct Case {
        unsigned vk;
        int32_t painted;
        uint16_t first, lastPage;
        uint32_t flags;
        KeyAction action;
        int32_t rows;
    } cases[] = {
        {0x21, 20, 5, 80, flags, KeyAction::Scroll, -19},
        {0x22, 20, 5, 80, flags, KeyAction::Scroll, 19},
        {0x22, 21, 5, 80, halfPage, KeyAction::Scroll, 10},
        {0x21, 21, 5, 80, (flags & ~0x00700000u) | 0x00400000u, KeyAction::Scroll, -10},
        {0x22, 21, 5, 80, (flags & ~0x00700000u) | 0x00300000u, KeyAction::Scroll, 20},
        // Nothing painted last time: the page is -1 and takes the key's sign.
        {0x22, 0, 5, 80, flags, KeyAction::Scroll, -1},
        {0x21, 0, 5, 80, flags, KeyAction::Scroll, 1},
        {0x23, 20, 7, 80, flags, KeyAction::Scroll, 80},
        {0x24, 20, 7, 80, flags, KeyAction::Scroll, -7},
        {0x26, 20, 7, 80, flags, KeyAction::Scroll, -1},
        {0x28, 20, 7, 80, flags, KeyAction::Scroll, 1},
        {0x25, 20, 7, 80, flags, KeyAction::PreviousArticle, 0},
        {0x27, 20, 7, 80, flags, KeyAction::NextArticle, 0},
        {0x0D, 20, 7, 80, flags, KeyAction::Search, 0},
        {'A', 20, 7, 80, flags, KeyAction::Other, 0},
    };
    for (const Case& c : cases) {
        int32_t rows = 99;
        EXPECT_EQ(KeyMove(c.vk, c.painted, c.first, c.lastPage, c.flags, &rows), c.action) << c.vk;
        EXPECT_EQ(rows, c.rows) << "key " << c.vk << " painted " << c.painted;
    }
}

TEST(AppPaneLayout, ScrollBarRows) {
    struct Case {
        unsigned code;
        uint16_t thumb;
        int32_t painted;
        uint16_t first, lastPage;
        int32_t rows;
    } cases[] = {
        {0, 0, 20, 5, 80, -1},
        {1, 0, 20, 5, 80, 1},
        {2, 0, 20, 5, 80, -19},
        {3, 0, 20, 5, 80, 19},
        {4, 30, 20, 5, 80, 25},
        {5, 2, 20, 5, 80, -3},
        {6, 0, 20, 5, 80, -5},
        {7, 0, 20, 5, 80, 75},
        {8, 0, 20, 5, 80, 0},
        {9, 0, 20, 5, 80, 0},
        // Thumb positions and the top request read 16 bits as signed.
        {5, 0xFFFF, 20, 5, 80, -6},
        {6, 0, 20, 0x8000, 80, 32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollBarRows(c.code, c.thumb, c.painted, c.first, c.lastPage), c.rows)
            << "code " << c.code;
    }
}

// Deltas in a row, with the lines each moves: parts of a notch add up, a
// notch moves the system's lines, a turn back starts afresh.
TEST(AppPaneLayout, WheelDeltasAddUpToLines) {
    struct Case {
        uint32_t linesPerNotch;
        std::vector<int16_t> deltas;
        std::vector<int32_t> lines;
    } cases[] = {
        {3, {-120, 120, 360}, {3, -3, -9}},
        {1, {-120, -60, -60, 119, 1}, {1, 0, 1, 0, -1}},
        {3, {-40, -40, -40, -20, -20}, {1, 1, 1, 0, 1}},  // a touchpad's small steps
        {3, {-30, -30, 60, 60}, {0, 1, -1, -2}},          // half a line left, then the other way
        {0, {-120, -120}, {0, 0}},                        // the wheel set to scroll nothing
        {kWheelPageScroll, {-120, 240}, {7, -14}},        // a page a notch
        {0xFFFFFFFEu, {-32768}, {273066} /* a wild setting counts as 1000 */},
    };
    for (const Case& c : cases) {
        WheelSteps steps;
        for (size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_EQ(WheelLines(&steps, c.deltas[i], c.linesPerNotch, 7), c.lines[i])
                << c.linesPerNotch << " #" << i;
    }
    EXPECT_EQ(WheelLines(nullptr, -120, 3, 7), 0);
}

TEST(AppPaneLayout, ClickRows) {
    const uint32_t flags = kDefaultFlags;  // click page mode 1
    const uint32_t half = (flags & ~0x07000000u) | 0x02000000u;
    EXPECT_EQ(ClickRows(20, flags, 100, 200), -19);
    EXPECT_EQ(ClickRows(20, flags, 200, 200), 19);
    EXPECT_EQ(ClickRows(21, half, 300, 200), 10);
    // Nothing painted: |0 - 1| = 1, still back before the middle.
    EXPECT_EQ(ClickRows(0, flags, 100, 200), -1);
    EXPECT_EQ(ClickRows(0, flags, 300, 200), 1);
}

TEST(AppPaneLayout, ScrollBarsFollowFromLowByte64) {
    EXPECT_TRUE(ScrollBarsFollow(0x40));
    EXPECT_TRUE(ScrollBarsFollow(0x80));
    EXPECT_FALSE(ScrollBarsFollow(0x3F));
    EXPECT_FALSE(ScrollBarsFollow(0xFFFFFF00u));
}

}  // namespace
