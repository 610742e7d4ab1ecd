// The index view on a FakeSurface: layout of the sample index and of
// hand-made records, revealing, opening and closing, hit-testing, scrolling,
// the tree state across a resize, fonts and painting.
#include <algorithm>
#include <set>

#include "index/index_focus.h"
#include "test_index_support.h"

using index_test::Entry;
using index_test::IndexViewTest;
using Kind = FakeSurface::CallKind;

namespace {

constexpr uint8_t kTop = 0x8C;      // shown, large, bold: blue
constexpr uint8_t kSection = 0x01;  // hidden, plain
constexpr uint8_t kChapter = 0x01;

// A small tree: two top-level groups, the first with two sections.
std::vector<Entry> SmallTree() {
    return {
        {0xBFFE, kTop, 1, "abc"},    {0xBFFD, kSection, 2, "de"}, {0x4001, kChapter, 3, "fgh"},
        {0x4003, kChapter, 3, "ij"}, {0xBFFC, kSection, 2, "kl"}, {0x4005, kChapter, 3, "mn"},
        {0xBFFB, kTop, 1, "opq"},    {0xBFFA, kSection, 2, "rs"}, {0x4007, kChapter, 3, "tu"},
    };
}

}  // namespace

TEST_F(IndexViewTest, SampleIndexAtTwoWidths) {
    SKIP_WITHOUT_SAMPLE();
    struct Case {
        int32_t width;
        bool wraps;
    } cases[] = {{400, false}, {80, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        MakeView(10, 5, c.width, 300);
        ASSERT_EQ(LayoutSample(), kIndexDone);
        if (!c.wraps) {
            EXPECT_EQ(view->lineCount, index_test::kSampleRecords);
        } else {
            EXPECT_GT(view->lineCount, index_test::kSampleRecords);
        }
        // Only the six closed top-level groups are shown (one line each
        // unless their titles wrap).
        EXPECT_EQ(ShownIds().size(), 6u);
        EXPECT_EQ(view->shownCount, CountShownLines());
        if (!c.wraps) {
            EXPECT_EQ(view->shownCount, 6);
        }
        std::set<uint16_t> entries;
        for (int i = 0; i < view->lineCount; ++i) {
            const IndexLine& l = view->lines[i];
            if (!l.continuation) entries.insert(l.id);
            // Right-aligned at indent x 13, never left of the view.
            EXPECT_EQ(l.x + l.extent, 10 + c.width - l.indent * kIndentPixels) << i;
            EXPECT_GE(l.x, 10);
            EXPECT_EQ(l.height, (l.flags & kEntryLarge) ? 24 : 20);
            if (IsShown(i)) {
                EXPECT_EQ(l.indent, 1);
                EXPECT_FALSE(IsOpen(i));
            }
        }
        EXPECT_EQ(entries.size(), size_t(index_test::kSampleRecords));
        EXPECT_EQ(view->lines[view->lineCount].flags, 0);
        DestroyIndexView(view, true);
        view = nullptr;
    }
}

TEST_F(IndexViewTest, WrappedEntryReadsOnInReadingOrder) {
    MakeView(0, 0, 60, 200);
    // Stored display order "yy xxx": reading order is "xxx yy", so the first
    // line holds "xxx" (the right end of the stored text).
    ASSERT_EQ(Layout({{0xBFFE, 0x81, 1, "yy xxx"}}), kIndexDone);
    ASSERT_EQ(view->lineCount, 2);
    const IndexLine& first = view->lines[0];
    const IndexLine& second = view->lines[1];
    EXPECT_EQ(std::string(reinterpret_cast<char*>(view->data) + first.textOffset, first.length), "xxx");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(view->data) + second.textOffset, second.length), "yy");
    EXPECT_FALSE(first.continuation);
    EXPECT_TRUE(second.continuation);
    EXPECT_EQ(first.x + first.extent, 60 - 13);
    EXPECT_EQ(second.x + second.extent, 60 - 13);
}

TEST_F(IndexViewTest, WidthTooNarrowForOneCodeStillEndsWithALinePerEntry) {
    for (int32_t width : {5, 0, -40}) {
        SCOPED_TRACE(width);
        MakeView(20, 0, width, 200);
        ASSERT_EQ(Layout(SmallTree()), kIndexDone);
        EXPECT_EQ(view->lineCount, 9);
        for (int i = 0; i < view->lineCount; ++i) {
            EXPECT_EQ(view->lines[i].x, 20);
            EXPECT_FALSE(view->lines[i].continuation);
        }
        DestroyIndexView(view, true);
        view = nullptr;
    }
}

TEST_F(IndexViewTest, RevealFirstChapterShowsItsSectionAndNextChapterClosed) {
    SKIP_WITHOUT_SAMPLE();
    MakeView(0, 0, 400, 600);
    ASSERT_EQ(LayoutSample(), kIndexDone);
    RevealArticle(view, 1);
    EXPECT_EQ(view->shownCount, 9);
    for (uint16_t id : {index_test::kFirstSection, uint16_t(0x4001), uint16_t(0x4003)})
        EXPECT_TRUE(IdShown(id)) << std::hex << id;
    EXPECT_FALSE(IdShown(0x4005));
    EXPECT_FALSE(IdShown(index_test::kSecondSection));
    // The groups on the path are open, as their shown lines make them: the
    // markers say so, and a close closes them.
    EXPECT_TRUE(IdOpen(index_test::kFirstTopGroup));
    EXPECT_TRUE(IdOpen(index_test::kFirstSection));
    ToggleGroup(view, LineOf(index_test::kFirstSection));
    EXPECT_FALSE(IdOpen(index_test::kFirstSection));
    EXPECT_FALSE(IdShown(0x4001));
}

TEST_F(IndexViewTest, RevealLastChapterOfASectionShowsTheNextSectionTitle) {
    SKIP_WITHOUT_SAMPLE();
    MakeView(0, 0, 400, 600);
    ASSERT_EQ(LayoutSample(), kIndexDone);
    RevealArticle(view, 17);
    EXPECT_EQ(view->shownCount, 9);
    EXPECT_TRUE(IdShown(index_test::kFirstSection));
    EXPECT_TRUE(IdShown(0x4011));
    EXPECT_TRUE(IdShown(index_test::kSecondSection));
    EXPECT_FALSE(IdOpen(index_test::kSecondSection));
    EXPECT_FALSE(IdShown(0x400F));
    EXPECT_FALSE(IdShown(0x4013));

    // Nothing for an article without a line, or one already shown.
    for (int article : {0, 2, 2000, 17}) {
        RevealArticle(view, article);
        EXPECT_EQ(view->shownCount, 9) << article;
    }
}

TEST_F(IndexViewTest, OpeningAndClosingNestedGroups) {
    MakeView(0, 0, 300, 400);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    RevealArticle(view, 1);
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0xBFFE, 0xBFFD, 0x4001, 0x4003, 0xBFFB}));
    EXPECT_TRUE(IdOpen(0xBFFE));
    EXPECT_TRUE(IdOpen(0xBFFD));

    // The revealed top-level group closed: every descendant goes.
    EXPECT_EQ(ToggleGroup(view, LineOf(0xBFFE)), -0x3FFE);
    EXPECT_FALSE(IdOpen(0xBFFE));
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0xBFFE, 0xBFFB}));
    EXPECT_EQ(view->shownCount, 2);

    // Opened: its sections, closed, nothing deeper.
    ToggleGroup(view, LineOf(0xBFFE));
    EXPECT_TRUE(IdOpen(0xBFFE));
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0xBFFE, 0xBFFD, 0xBFFC, 0xBFFB}));
    EXPECT_FALSE(IdOpen(0xBFFC));
    EXPECT_EQ(view->shownCount, 4);

    // A section opened inside, then the top group closed and opened again:
    // the sections come back closed.
    ToggleGroup(view, LineOf(0xBFFC));
    EXPECT_TRUE(IdShown(0x4005));
    ToggleGroup(view, LineOf(0xBFFE));
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0xBFFE, 0xBFFB}));
    ToggleGroup(view, LineOf(0xBFFE));
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0xBFFE, 0xBFFD, 0xBFFC, 0xBFFB}));
    EXPECT_FALSE(IdOpen(0xBFFC));
}

TEST_F(IndexViewTest, GroupWithoutChildrenOnlyFlipsItsOpenBit) {
    MakeView(0, 0, 300, 400);
    // A bookmark header whose lines found nothing, then the index itself.
    ASSERT_EQ(Layout({{0x8877, 0xC1, 1, "jiyu"},
                      {0xBFFE, kTop, 1, "abc"},
                      {0xBFFD, 0x81, 2, "de"},
                      {0xBFFB, kTop, 1, "opq"}}),
              kIndexDone);
    EXPECT_EQ(ToggleGroup(view, 0), -0x0877);
    EXPECT_FALSE(IsOpen(0));
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0x8877, 0xBFFE, 0xBFFD, 0xBFFB}));
    ToggleGroup(view, 0);
    EXPECT_TRUE(IsOpen(0));
    EXPECT_EQ(view->shownCount, 4);
}

TEST_F(IndexViewTest, WrappedGroupTitleKeepsOneOpenStateForTheEntry) {
    MakeView(0, 0, 60, 400);
    ASSERT_EQ(
        Layout({{0xBFFE, kTop & ~kEntryLarge, 1, "yy xxx"}, {0xBFFD, 0x01, 2, "d"}, {0xBFFB, 0x88, 1, "o"}}),
        kIndexDone);
    ASSERT_EQ(view->lineCount, 4);
    ASSERT_TRUE(view->lines[1].continuation);
    // A click on the continuation line opens the whole entry.
    const int32_t x = view->lines[1].x + 1;
    EXPECT_EQ(HitTestIndex(view, x, MiddleOf(1)), -0x3FFE);
    EXPECT_TRUE(IsOpen(0));
    EXPECT_TRUE(IsOpen(1));
    EXPECT_TRUE(IdShown(0xBFFD));
    // The marker is drawn once for the entry, on its first line, open.
    dc.ClearCalls();
    PaintIndex(view, false);
    auto blits = dc.CallsOf(Kind::Blit);
    ASSERT_EQ(blits.size(), 3u);
    EXPECT_EQ(blits[0].handle, markers.open);
    EXPECT_EQ(blits[0].rect.top, TopOf(0) + (view->lines[0].height - 9) / 2);
    // Closed again from the first line.
    EXPECT_EQ(HitTestIndex(view, view->lines[0].x, MiddleOf(0)), -0x3FFE);
    EXPECT_FALSE(IsOpen(1));
    EXPECT_FALSE(IdShown(0xBFFD));
}

TEST_F(IndexViewTest, HitTestZones) {
    MakeView(10, 5, 300, 200);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    RevealArticle(view, 1);
    const int chapter = LineOf(0x4001);
    const IndexLine& c = view->lines[chapter];
    const int32_t y = MiddleOf(chapter);
    struct Case {
        const char* what;
        int32_t x, y, result;
    } cases[] = {
        {"on the text", c.x + 1, y, 1},
        {"on the marker's right edge", c.x + c.extent + 13, y, 1},
        {"past the marker", c.x + c.extent + 14, y, 0},
        {"left of the text", c.x - 1, y, 0},
        {"left of the area", 9, y, 0},
        {"right of the area", 311, y, 0},
        {"above the area", c.x + 1, 4, 0},
        {"below the area", c.x + 1, 206, 0},
        {"below the last painted line", c.x + 1, 204, NoLine},
    };
    for (const Case& k : cases) EXPECT_EQ(HitTestIndex(view, k.x, k.y), k.result) << k.what;

    // Anywhere right of a group's title toggles it; left of it does not.
    const int section = LineOf(0xBFFD);
    const IndexLine& s = view->lines[section];
    EXPECT_EQ(HitTestIndex(view, s.x - 1, MiddleOf(section)), 0);
    EXPECT_TRUE(IdOpen(0xBFFD));  // revealed
    EXPECT_EQ(HitTestIndex(view, 309, MiddleOf(section)), -0x3FFD);
    EXPECT_FALSE(IdOpen(0xBFFD));
    EXPECT_EQ(HitTestIndex(view, s.x + 1, MiddleOf(section)), -0x3FFD);
    EXPECT_TRUE(IdOpen(0xBFFD));

    // A view without data answers 0 everywhere.
    IndexView* empty = CreateIndexView(&dc, Rect{0, 0, 100, 100}, font, mode, markers, 10);
    EXPECT_EQ(HitTestIndex(empty, 50, 50), 0);
    EXPECT_EQ(HitTestIndex(nullptr, 50, 50), 0);
    DestroyIndexView(empty, true);
}

TEST_F(IndexViewTest, ScrollClampsAndPaintsOnlyOnChange) {
    SKIP_WITHOUT_SAMPLE();
    MakeView(0, 0, 300, 100);  // five lines of 20 pixels
    ASSERT_EQ(LayoutSample(), kIndexDone);
    ToggleGroup(view, LineOf(index_test::kFirstTopGroup));
    ASSERT_GT(view->shownCount, 5);
    const uint16_t maxFirst = view->maxFirst;
    EXPECT_GT(maxFirst, 0);

    EXPECT_EQ(ScrollIndex(view, 1000, 0, true), 1);
    EXPECT_EQ(view->firstShown, maxFirst);
    EXPECT_EQ(ScrollIndex(view, -5000, 0, true), 1);
    EXPECT_EQ(view->firstShown, 0);
    // Without clamping the scroll may pass maxFirst up to the shown count.
    ScrollIndex(view, maxFirst + 1, 0, false);
    EXPECT_EQ(view->firstShown, maxFirst + 1);
    ScrollIndex(view, 0, 0, true);
    EXPECT_EQ(view->firstShown, maxFirst);

    dc.ClearCalls();
    EXPECT_EQ(ScrollIndex(view, 1, 1, true), 1);  // already at the end: nothing painted
    EXPECT_EQ(dc.CountCalls(Kind::FillRect), 0);
    EXPECT_EQ(ScrollIndex(view, -1, 1, true), 0);
    EXPECT_EQ(dc.CountCalls(Kind::FillRect), 1);
    EXPECT_EQ(view->paintedCount, 4);  // four top-level groups of 24 in 100
    EXPECT_EQ(ScrollIndex(nullptr, 1, 1, true), -1);
}

TEST_F(IndexViewTest, UpdateMaxFirstCountsTheShownLinesThatFillTheLastPage) {
    MakeView(0, 0, 300, 50);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    // Two shown lines of 24: both fit in 50.
    EXPECT_EQ(UpdateMaxFirst(view), 0);
    ToggleGroup(view, 0);  // + two sections of 20: 24 20 20 24
    EXPECT_EQ(view->shownCount, 4);
    EXPECT_EQ(view->maxFirst, 2);  // 20 + 24 fit, the next 20 does not
    IndexView* empty = CreateIndexView(&dc, Rect{0, 0, 10, 10}, font, mode, markers, 0);
    empty->maxFirst = 7;
    EXPECT_EQ(UpdateMaxFirst(empty), -1);
    EXPECT_EQ(empty->maxFirst, 7);
    DestroyIndexView(empty, true);
}

TEST_F(IndexViewTest, TreeStateSurvivesAResize) {
    SKIP_WITHOUT_SAMPLE();
    MakeView(0, 0, 400, 300);
    ASSERT_EQ(LayoutSample(), kIndexDone);
    RevealArticle(view, 17);
    ToggleGroup(view, LineOf(index_test::kSecondSection));  // the revealed next section, opened
    const std::vector<uint16_t> before = ShownIds();
    std::vector<bool> open;
    for (uint16_t id : before) open.push_back(IdOpen(id));

    TreeSnapshot* snapshot = SaveTreeState(view);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(ResizeIndexView(view, 90, 200), kIndexDone);  // wraps the titles
    EXPECT_EQ(ShownIds().size(), 6u);
    EXPECT_EQ(RestoreTreeState(view, snapshot), 0);
    FreeTreeSnapshot(snapshot);
    EXPECT_EQ(ShownIds(), before);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(IdOpen(before[i]), open[i]) << std::hex << before[i];
    EXPECT_EQ(view->shownCount, CountShownLines());
    EXPECT_EQ(RestoreTreeState(view, nullptr), -1);
}

TEST_F(IndexViewTest, RestoreKeepsAGroupTheUserClosedThatTheDataOpens) {
    MakeView(0, 0, 300, 300);
    // A group the data shows open (as the bookmark header) and closed by the user.
    ASSERT_EQ(Layout({{0x8877, 0xC1, 1, "jiyu"}, {0x4005, 0x81, 2, "ab"}, {0xBFFE, kTop, 1, "abc"}}),
              kIndexDone);
    ToggleGroup(view, 0);
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0x8877, 0xBFFE}));
    TreeSnapshot* snapshot = SaveTreeState(view);
    ResizeIndexView(view, 250, 300);
    RestoreTreeState(view, snapshot);
    FreeTreeSnapshot(snapshot);
    EXPECT_FALSE(IsOpen(0));
    EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{0x8877, 0xBFFE}));
    EXPECT_EQ(view->shownCount, CountShownLines());
}

TEST_F(IndexViewTest, RefusedDataLeavesTheViewAsItWas) {
    MakeView(0, 0, 300, 300);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    const uint8_t* data = view->data;
    const uint16_t lines = view->lineCount;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"terminator first", index_test::IndexBytes({}), kIndexBadData},
        {"empty first text", index_test::IndexBytes({{0xBFFE, 0x8C, 1, ""}, {0xBFFD, 0x8C, 1, "a"}}),
         kIndexBadData},
        {"first record cut", {0xFE, 0xBF, 0x8C, 1, 'a', 'b'}, kIndexBadData},
        {"three bytes", {0xFE, 0xBF, 0x8C}, kIndexBadData},
    };
    for (const Case& k : cases) {
        IndexData d = index_test::OwnedData(k.bytes);
        EXPECT_EQ(LayoutIndex(view, d.bytes, d.length), k.result) << k.what;
        EXPECT_EQ(view->data, data);
        EXPECT_EQ(view->lineCount, lines);
        EXPECT_EQ(view->shownCount, 2);
    }
    EXPECT_EQ(LayoutIndex(view, nullptr, 0), kIndexNoData);
    EXPECT_EQ(LayoutIndex(nullptr, nullptr, 0), kIndexNoView);
}

TEST_F(IndexViewTest, WalksEndAtTheDataLengthWithoutATerminator) {
    MakeView(0, 0, 300, 300);
    // Two records, the second cut in its text: only the first is laid out.
    std::vector<uint8_t> bytes = index_test::IndexBytes({{0xBFFE, 0x8C, 1, "abc"}, {0xBFFD, 0x8C, 1, "def"}});
    bytes.resize(bytes.size() - 5 - 2);
    IndexData d = index_test::OwnedData(bytes);
    ASSERT_EQ(LayoutIndex(view, d.bytes, d.length), kIndexDone);
    EXPECT_EQ(view->lineCount, 1);
    // Spaces only: no line at all.
    ASSERT_EQ(Layout({{0xBFFE, 0x8C, 1, "a"}, {0xBFFD, 0x8C, 1, "   "}, {0xBFFC, 0x8C, 1, " b "}}),
              kIndexDone);
    EXPECT_EQ(view->lineCount, 2);
    EXPECT_EQ(view->lines[1].id, 0xBFFC);
    EXPECT_EQ(view->lines[1].length, 2);  // "b" and the space after it in reading order
}

TEST_F(IndexViewTest, AllocationFailures) {
    // No view, or no line array (left to the first layout).
    SetAllocFailAfter(1);
    EXPECT_EQ(CreateIndexView(&dc, Rect{0, 0, 100, 100}, font, mode, markers, 10), nullptr);
    EXPECT_EQ(CreateIndexView(nullptr, Rect{0, 0, 100, 100}, font, mode, markers, 10), nullptr);
    SetAllocFailAfter(2);
    MakeView(0, 0, 400, 300, 10);
    EXPECT_EQ(view->lines, nullptr);
    SetAllocFailAfter(0);
    EXPECT_EQ(PaintIndex(view, true), -1);
    EXPECT_EQ(HitTestIndex(view, 5, 5), 0);
    EXPECT_EQ(SaveTreeState(view), nullptr);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);  // 128 lines, the fonts, the conversion buffer

    // A growth that fails leaves a shorter list, ended and usable.
    std::vector<Entry> many;
    for (int i = 0; i < 200; ++i) many.push_back({uint16_t(0x4001 + 2 * i), 0x81, 1, "ab"});
    SetAllocFailAfter(3);  // the test's copy, the reversed copy, then the growth
    EXPECT_EQ(Layout(many), kIndexNoMemory);
    SetAllocFailAfter(0);
    EXPECT_EQ(view->lineCount, 128);
    EXPECT_EQ(view->lines[128].flags, 0);
    EXPECT_EQ(view->shownCount, 128);
    EXPECT_EQ(PaintIndex(view, true), 0);
    EXPECT_EQ(HitTestIndex(view, 400 - 13 - 20 + 1, 1), 1);
}

TEST_F(IndexViewTest, FontsPerStyleAndPutBack) {
    font.size = 0;
    dc.logPixelsY = 96;
    MakeView(0, 0, 300, 300);
    ASSERT_EQ(Layout({{0xBFFE, 0x8C, 1, "abc"},
                      {0xBFFD, 0x82, 2, "de"},
                      {0x4001, 0x81, 3, "fg"},
                      {0x4003, 0x91, 3, "hi"}}),
              kIndexDone);
    // One font per style: 0x01, 0x0C, 0x02, 0x11. The sizes are points, as
    // in the panes: a character height of points * LOGPIXELSY / 72.
    ASSERT_EQ(dc.fonts.size(), 4u);
    ASSERT_EQ(dc.LogPixelsY(), 96);
    EXPECT_EQ(dc.fonts[0].fontSpec.height, 0);
    EXPECT_EQ(dc.fonts[1].fontSpec.height, -27);  // 20 points
    EXPECT_EQ(dc.fonts[1].fontSpec.weight, 700);
    EXPECT_EQ(dc.fonts[2].fontSpec.height, -19);  // 14 points
    EXPECT_EQ(dc.fonts[2].fontSpec.weight, 400);
    EXPECT_EQ(std::u16string(dc.fonts[0].fontSpec.faceName), u"Index Face");
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());

    // Sizes from the record: 13 large gives 16 points, 13 small gives 9;
    // at 120 pixels an inch, 27 and 15 pixels.
    dc.logPixelsY = 120;
    FontRecord f{u"X", 13, kDisplayBaseUnicode};
    IndexView* other = CreateIndexView(&dc, Rect{0, 0, 100, 100}, f, mode, markers, 0);
    FontHandle old = SelectIndexFont(other, 0x04);
    SelectIndexFont(other, 0x02);
    dc.SelectFontHandle(old);
    EXPECT_EQ(dc.fonts[4].fontSpec.height, -27);
    EXPECT_EQ(dc.fonts[5].fontSpec.height, -15);
    dc.logPixelsY = 96;
    DestroyIndexView(other, true);

    for (int i = 0; i < 4; ++i) ToggleGroup(view, i);
    dc.ClearCalls();
    dc.SetTextColour(0x123456);
    ASSERT_EQ(PaintIndex(view, true), 0);
    EXPECT_EQ(dc.fonts.size(), 6u);  // painting makes none
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());
    EXPECT_EQ(dc.textColour(), 0x123456u);
    EXPECT_EQ(dc.backMode(), kBkOpaque);
    for (const auto& call : dc.CallsOf(Kind::DrawText)) {
        const bool top = call.rect.top < 24;
        EXPECT_EQ(call.textColour, top ? kColourBlue : kColourBlack);
        EXPECT_EQ(call.backMode, kBkTransparent);
    }
    DestroyIndexView(view, true);
    view = nullptr;
    EXPECT_EQ(dc.LiveFonts(), 0);
    EXPECT_TRUE(dc.misuse.empty());
}

TEST_F(IndexViewTest, PaintDrawsGlyphsOneByOneInDisplayOrder) {
    MakeView(0, 0, 200, 100);
    // "abc" plus a letter with a vowel point (code 0x15 over the next letter).
    dc.unitWidths[UnicodeMap(0x15).first] = 0;
    ASSERT_EQ(Layout({{0xBFFE, 0x81, 1,
                       "a\x15"
                       "bc"}}),
              kIndexDone);
    const IndexLine& line = view->lines[0];
    EXPECT_EQ(line.extent, 30);
    dc.ClearCalls();
    PaintIndex(view, true);
    auto draws = dc.CallsOf(Kind::DrawText);
    ASSERT_EQ(draws.size(), 4u);
    // Drawn from the right: c, b, the point over b, a; each a single unit.
    const UnitPair point = UnicodeMap(0x15);
    EXPECT_EQ(draws[0].units, std::u16string(1, UnicodeMap('c').first));
    EXPECT_EQ(draws[1].units, std::u16string(1, UnicodeMap('b').first));
    EXPECT_EQ(draws[2].units, std::u16string(1, point.first));
    EXPECT_EQ(draws[3].units, std::u16string(1, UnicodeMap('a').first));
    EXPECT_EQ(draws[0].rect.right, line.x + line.extent);
    EXPECT_EQ(draws[3].rect.left, line.x);
    const int32_t bMiddle = (draws[1].rect.left + draws[1].rect.right) / 2;
    EXPECT_EQ((draws[2].rect.left + draws[2].rect.right) / 2, bMiddle);
    // The page marker beside the text, centred on the line.
    auto blits = dc.CallsOf(Kind::Blit);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].handle, markers.closed);
    EXPECT_EQ(blits[0].rect.left, line.x + line.extent + 4);
    EXPECT_EQ(blits[0].rect.right - blits[0].rect.left, 9);
}

TEST_F(IndexViewTest, APointedLetterTakesTheFontsPlacementOfItsMark) {
    constexpr char16_t kResh = 0x05E8;
    dc.placesGlyphs = true;
    dc.unitWidths[kResh] = 10;
    // Points have no advance; their ink is 4 px wide, centred on the pen.
    dc.abcFn = [this](const FontSpec*, char16_t unit) -> CharAbc {
        if (unit >= 0x05B0 && unit <= 0x05BC) return CharAbc{-2, 4, -2};
        return CharAbc{0, static_cast<uint32_t>(dc.UnitWidth(nullptr, unit)), 0};
    };
    // The font puts the sheva 3 px into the resh, off its ink-centred spot.
    int shapes = 0;
    dc.shapeFn = [&shapes](const FontSpec*, const char16_t*, int, ShapedGlyph* out, int) {
        ++shapes;
        out[0] = ShapedGlyph{7, 3 * 64, 0, 0, -1, 2, true};
        out[1] = ShapedGlyph{kResh, 0, 0, 10, 0, 10, false};
        return 2;
    };
    MakeView(0, 0, 200, 100);
    // Stored in display order: sheva, then the resh it sits on.
    ASSERT_EQ(Layout({{0x4001, 0x81, 1, "\x1b\x79"}}), kIndexDone);
    const IndexLine& line = view->lines[0];
    ASSERT_EQ(line.extent, 10);
    dc.ClearCalls();
    ASSERT_EQ(PaintIndex(view, true), 0);
    EXPECT_EQ(shapes, 1);
    EXPECT_EQ(dc.CountCalls(Kind::DrawText), 0);
    const auto calls = dc.CallsOf(Kind::DrawGlyphs);
    ASSERT_EQ(calls.size(), 1u);
    // The letter in its cell, the mark twice over on the font's anchor.
    EXPECT_EQ(calls[0].glyphs, (std::vector<uint16_t>{kResh, 7, 7}));
    EXPECT_EQ(calls[0].x, (std::vector<int>{line.x, line.x + 3, line.x + 3}));
    // Clipped by the tree's width and the line, not the letter's cell.
    EXPECT_EQ(calls[0].rect.left, 0);
    EXPECT_EQ(calls[0].rect.right, 200);
    EXPECT_EQ(calls[0].rect.top, 0);
    EXPECT_EQ(calls[0].rect.bottom, line.height);
}

TEST_F(IndexViewTest, LegacyModesDrawOneRunMirroredWhenReversed) {
    struct Case {
        DisplayMode mode;
        bool mirrored;
    } cases[] = {{{kDisplayBaseLegacy, false}, false},
                 {{kDisplayBaseLegacy, true}, true},
                 {{kDisplayBaseLegacyLatin, true}, false}};
    for (const Case& k : cases) {
        mode = k.mode;
        MakeView(0, 0, 200, 100);
        ASSERT_EQ(Layout({{0x4001, 0x81, 1, "ab("}}), kIndexDone);
        dc.ClearCalls();
        PaintIndex(view, false);
        auto draws = dc.CallsOf(Kind::DrawText);
        ASSERT_EQ(draws.size(), 1u);
        std::u16string want = {char16_t(LegacyMap('a')), char16_t(LegacyMap('b')), u'('};
        if (k.mirrored) want = {u')', char16_t(LegacyMap('b')), char16_t(LegacyMap('a'))};
        EXPECT_EQ(draws[0].units, want);
        EXPECT_EQ(draws[0].format, kDtCentredRun);
        DestroyIndexView(view, true);
        view = nullptr;
    }
}

TEST_F(IndexViewTest, PaintStopsAtTheFirstLineThatDoesNotFit) {
    MakeView(0, 10, 300, 70);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    ToggleGroup(view, 0);  // 24 20 20 24
    dc.ClearCalls();
    PaintIndex(view, true);
    EXPECT_EQ(view->paintedCount, 3);
    auto fills = dc.CallsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.top, 10);
    EXPECT_EQ(fills[0].rect.bottom, 80);
    for (const auto& call : dc.CallsOf(Kind::DrawText)) EXPECT_LE(call.rect.bottom, 80);
    // A scroll position past the shown lines falls back to the last page.
    view->firstShown = 50;
    PaintIndex(view, false);
    EXPECT_EQ(view->firstShown, view->maxFirst);
}

// --- the focus line ---

namespace {

// SmallTree with a bookmark section in front that names chapter 3 again.
std::vector<Entry> TreeWithBookmark() {
    std::vector<Entry> entries = {{0x8877, 0xC1, 1, "jiyu"}, {0x4003, 0x81, 2, "ij"}};
    for (const Entry& e : SmallTree()) entries.push_back(e);
    return entries;
}

}  // namespace

class IndexFocusTest : public IndexViewTest {
protected:
    uint16_t FocusId() const { return view->focus >= 0 ? view->lines[view->focus].id : 0; }
    // The focused entry after each step, as ids.
    std::vector<uint16_t> Walk(const std::vector<int>& steps) {
        std::vector<uint16_t> ids;
        for (int step : steps) {
            MoveFocus(view, step);
            ids.push_back(FocusId());
        }
        return ids;
    }
};

TEST_F(IndexFocusTest, StartsOnTheCurrentChapterAndStepsOverTheShownEntries) {
    MakeView(0, 0, 300, 400);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    EXPECT_EQ(view->focus, kNoFocus);
    RevealArticle(view, 1);
    FocusArticle(view, 1);
    EXPECT_EQ(FocusId(), 0x4001);
    // Down to the end, where it stays; Up to the top, where it stays.
    EXPECT_EQ(Walk({1, 1, 1}), (std::vector<uint16_t>{0x4003, 0xBFFB, 0xBFFB}));
    EXPECT_FALSE(MoveFocus(view, 1));
    EXPECT_EQ(Walk({-1, -1, -1, -1, -1}), (std::vector<uint16_t>{0x4003, 0x4001, 0xBFFD, 0xBFFE, 0xBFFE}));

    // A chapter without a line, or with a hidden one: no focus line; the
    // first key then takes the entry at the top.
    for (int article : {0, 99, 5}) {
        FocusArticle(view, article);
        EXPECT_EQ(view->focus, kNoFocus) << article;
    }
    EXPECT_EQ(ActivateFocused(view), 0);
    EXPECT_FALSE(OpenFocused(view, true));
    EXPECT_FALSE(CloseFocused(view, true));
    view->firstShown = 2;
    EXPECT_TRUE(MoveFocus(view, -1));
    EXPECT_EQ(FocusId(), 0x4001);

    // A bookmarked chapter: its bookmark line, the first one revealed.
    ASSERT_EQ(Layout(TreeWithBookmark()), kIndexDone);
    EXPECT_EQ(view->focus, kNoFocus);  // new data drops the focus
    RevealArticle(view, 3);
    FocusArticle(view, 3);
    EXPECT_EQ(view->focus, 1);
}

TEST_F(IndexFocusTest, OpensClosesAndLeavesGroups) {
    MakeView(0, 0, 300, 400);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    FocusLine(view, LineOf(0xBFFB));
    // Right opens a closed group and stays; on the open group it goes in.
    EXPECT_TRUE(OpenFocused(view, true));
    EXPECT_TRUE(IdOpen(0xBFFB));
    EXPECT_TRUE(IdShown(0xBFFA));
    EXPECT_EQ(FocusId(), 0xBFFB);
    EXPECT_TRUE(OpenFocused(view, true));
    EXPECT_EQ(FocusId(), 0xBFFA);
    EXPECT_TRUE(OpenFocused(view, true));
    EXPECT_TRUE(OpenFocused(view, true));
    EXPECT_EQ(FocusId(), 0x4007);
    EXPECT_FALSE(OpenFocused(view, true));  // a chapter has nothing to open
    EXPECT_EQ(ActivateFocused(view), 7);
    EXPECT_EQ(FocusId(), 0x4007);

    // Left on a chapter goes to its group, on an open group closes it, on a
    // closed one goes up again; at the top level it stays.
    EXPECT_TRUE(CloseFocused(view, true));
    EXPECT_EQ(FocusId(), 0xBFFA);
    EXPECT_TRUE(CloseFocused(view, true));
    EXPECT_FALSE(IdOpen(0xBFFA));
    EXPECT_FALSE(IdShown(0x4007));
    EXPECT_EQ(FocusId(), 0xBFFA);
    EXPECT_TRUE(CloseFocused(view, true));
    EXPECT_EQ(FocusId(), 0xBFFB);
    EXPECT_TRUE(CloseFocused(view, true));
    EXPECT_FALSE(IdShown(0xBFFA));
    EXPECT_FALSE(CloseFocused(view, true));
    EXPECT_EQ(FocusId(), 0xBFFB);

    // "+" and "-" only open and close.
    EXPECT_FALSE(CloseFocused(view, false));
    EXPECT_TRUE(OpenFocused(view, false));
    EXPECT_FALSE(OpenFocused(view, false));
    EXPECT_EQ(FocusId(), 0xBFFB);
    MoveFocus(view, 1);
    ASSERT_EQ(FocusId(), 0xBFFA);
    EXPECT_TRUE(OpenFocused(view, false));
    MoveFocus(view, 1);
    ASSERT_EQ(FocusId(), 0x4007);
    EXPECT_FALSE(CloseFocused(view, false));
    EXPECT_FALSE(OpenFocused(view, false));

    // Enter on a group opens or closes it.
    FocusLine(view, LineOf(0xBFFE));
    EXPECT_EQ(ActivateFocused(view), -0x3FFE);
    EXPECT_TRUE(IdOpen(0xBFFE));
    EXPECT_EQ(ActivateFocused(view), -0x3FFE);
    EXPECT_FALSE(IdOpen(0xBFFE));

    // A group closed over the focus (as a click does) takes it.
    FocusLine(view, LineOf(0x4007));
    ToggleGroup(view, LineOf(0xBFFB));
    EXPECT_EQ(FocusId(), 0xBFFB);
}

TEST_F(IndexFocusTest, AWrappedGroupTitleIsOneEntry) {
    MakeView(0, 0, 60, 400);
    ASSERT_EQ(Layout({{0xBFFE, 0x89, 1, "yy xxx"}, {0xBFFD, 0x01, 2, "d"}, {0xBFFB, 0x89, 1, "o"}}),
              kIndexDone);
    ASSERT_EQ(view->lineCount, 4);
    ASSERT_TRUE(view->lines[1].continuation);
    FocusLine(view, 1);  // the continuation line stands for its entry
    EXPECT_EQ(view->focus, 0);
    // Closed: one step each way over both of its lines.
    EXPECT_EQ(Walk({1, -1}), (std::vector<uint16_t>{0xBFFB, 0xBFFE}));
    EXPECT_EQ(view->focus, 0);
    Rect box{};
    ASSERT_TRUE(FocusBox(view, &box));
    const IndexLine& a = view->lines[0];
    const IndexLine& b = view->lines[1];
    // A pixel of room beyond the text's advances and below its last row, so
    // the dotted line cuts into no letter.
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, a.height + b.height + 1);
    EXPECT_EQ(box.left, std::min(a.x, b.x) - 3);
    EXPECT_EQ(box.right, std::max(a.x + a.extent, b.x + b.extent) + 3);
    // Open: Down goes from its first line to the child.
    EXPECT_TRUE(OpenFocused(view, false));
    EXPECT_TRUE(view->lines[1].flags & kEntryOpen);
    EXPECT_EQ(Walk({1, -1}), (std::vector<uint16_t>{0xBFFD, 0xBFFE}));
    EXPECT_EQ(view->focus, 0);
    // Taller than the area: its first line on top, the box on what is painted.
    view->height = a.height + 3;
    MoveFocus(view, 1);
    MoveFocus(view, -1);
    EXPECT_EQ(view->firstShown, 0);
    ASSERT_TRUE(FocusBox(view, &box));
    EXPECT_EQ(box.bottom, a.height + 1);
    view->height = a.height;  // and never below the area
    ASSERT_TRUE(FocusBox(view, &box));
    EXPECT_EQ(box.bottom, a.height);
}

TEST_F(IndexFocusTest, ScrollsToKeepTheFocusInView) {
    SKIP_WITHOUT_SAMPLE();
    MakeView(0, 0, 300, 100);  // four lines of 24, or five of 20
    ASSERT_EQ(LayoutSample(), kIndexDone);
    RevealArticle(view, 1);
    FocusArticle(view, 1);
    ASSERT_EQ(FocusId(), 0x4001);
    EXPECT_EQ(view->firstShown, 0);
    // Down to the last book and back up: always painted, the tree scrolling
    // only when the focus would leave the area, and painting then.
    int scrolled = 0;
    Rect box{};
    for (int step : {1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1}) {
        const uint16_t before = view->firstShown;
        dc.ClearCalls();
        MoveFocus(view, step);
        ASSERT_TRUE(FocusBox(view, &box)) << FocusId();
        EXPECT_LE(box.bottom, 100);
        EXPECT_EQ(dc.CountCalls(Kind::FillRect), view->firstShown != before ? 1 : 0);
        scrolled += view->firstShown != before;
        // Lines move in at the edge the focus is at.
        if (view->firstShown != before) {
            EXPECT_TRUE(box.top == 0 || box.bottom > 100 - 24) << FocusId();
        }
    }
    EXPECT_GT(scrolled, 2);
    EXPECT_EQ(FocusId(), 0xBFFE);
    EXPECT_EQ(view->firstShown, 0);
    // Scrolled away with the page keys: the next move brings it back.
    ScrollIndex(view, 6, 0, true);
    EXPECT_FALSE(FocusBox(view, &box));
    MoveFocus(view, -1);  // at the top already: it stays, and shows
    EXPECT_EQ(view->firstShown, 0);
    EXPECT_TRUE(FocusBox(view, &box));
}

TEST_F(IndexFocusTest, FollowsItsEntryThroughAResize) {
    MakeView(0, 0, 300, 400);
    ASSERT_EQ(Layout(TreeWithBookmark()), kIndexDone);
    ToggleGroup(view, LineOf(0xBFFE));
    ToggleGroup(view, LineOf(0xBFFD));
    // Chapter 3 of the tree, not its bookmark line.
    const int line = LineOf(0xBFFD) + 2;
    ASSERT_EQ(view->lines[line].id, 0x4003);
    FocusLine(view, line);
    const uint16_t lines = view->lineCount;
    TreeSnapshot* snapshot = SaveTreeState(view);
    ASSERT_EQ(ResizeIndexView(view, 40, 400), kIndexDone);  // titles wrap
    RestoreTreeState(view, snapshot);
    FreeTreeSnapshot(snapshot);
    ASSERT_GT(view->lineCount, lines);
    EXPECT_EQ(FocusId(), 0x4003);
    EXPECT_GT(view->focus, LineOf(0xBFFD));
    EXPECT_FALSE(view->lines[view->focus].continuation);
    EXPECT_TRUE(IsShown(view->focus));
}

TEST_F(IndexFocusTest, LineAtAPointIsTheLineAClickHits) {
    MakeView(10, 5, 300, 200);
    ASSERT_EQ(Layout(SmallTree()), kIndexDone);
    RevealArticle(view, 1);
    view->firstShown = 1;  // the first book above the top
    const int chapter = LineOf(0x4001);
    EXPECT_EQ(IndexLineAt(view, 100, 5 + 20 + 1), chapter);
    EXPECT_EQ(HitTestIndex(view, view->lines[chapter].x + 1, 5 + 20 + 1), 1);
    EXPECT_EQ(IndexLineAt(view, 100, 5), LineOf(0xBFFD));
    EXPECT_EQ(IndexLineAt(view, 100, 199), -1);  // below the last line
    EXPECT_EQ(IndexLineAt(view, 5, 30), -1);     // outside the area
    EXPECT_EQ(IndexLineAt(nullptr, 100, 30), -1);
}
