// Line layout on a FakeSurface where every code is 10 pixels wide.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout_test_support.h"

using layout_test::Bytes;
using layout_test::ExpectEveryCodeOnce;
using layout_test::Owned;
using layout_test::Rec;
using layout_test::TextViewTest;

namespace {

constexpr uint8_t kHeading = 0xD1;  // centred, display order, blank row
constexpr uint8_t kRightDisplay = 0x31;
constexpr uint8_t kLeftReading = 0x01;

struct Expect {
    uint16_t offset, count, x, labelWidth, width;
    uint8_t flags;
};

void ExpectLines(const std::vector<LineEntry>& lines, const std::vector<Expect>& want) {
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(lines[i].offset, want[i].offset);
        EXPECT_EQ(lines[i].count, want[i].count);
        EXPECT_EQ(lines[i].x, want[i].x);
        EXPECT_EQ(lines[i].labelWidth, want[i].labelWidth);
        EXPECT_EQ(lines[i].width, want[i].width);
        EXPECT_EQ(lines[i].flags, want[i].flags);
    }
}

}  // namespace

// The stored text "aaaa bbbb cccc" reads "cccc bbbb aaaa": the first line
// takes the stored codes 5..13, the second 0..3.
TEST_F(TextViewTest, DisplayOrderParagraphRunsBackwardsThroughTheStoredText) {
    MakeView(3, 0, 100, 200);
    ASSERT_EQ(Layout({{0xB1, 0, "aaaa bbbb cccc"}, {0xB1, 0, "d"}}), kLayoutDone);
    ExpectLines(Lines(), {{7, 9, 13, 0, 90, 0x31},
                          {2, 4, 63, 0, 40, 0xB1},
                          {19, 1, 93, 0, 10, 0x31}});  // the article's last blank row is dropped
    EXPECT_EQ(view->rowCount, 4);
    EXPECT_EQ(view->lineCount, 3);
    EXPECT_EQ(view->lines[3].flags, 0);
    EXPECT_EQ(view->lines[0].height, 20);
    ExpectEveryCodeOnce(view);
}

TEST_F(TextViewTest, LinesBreakAtTheLastSpaceOrHyphenThatFits) {
    struct Case {
        const char* name;
        uint8_t flags;
        std::string text;
        std::vector<Expect> lines;
    } cases[] = {
        {"hyphen stays on the first line",
         kLeftReading,
         "aaaa-bbbbbbb",
         {{2, 5, 0, 0, 50, 1}, {7, 7, 0, 0, 70, 1}}},
        {"no break: the word is cut",
         kLeftReading,
         "aaaaaaaaaaaa",
         {{2, 10, 0, 0, 100, 1}, {12, 2, 0, 0, 20, 1}}},
        {"a leading hyphen is no break",
         kLeftReading,
         "-aaaaaaaaaaa",
         {{2, 10, 0, 0, 100, 1}, {12, 2, 0, 0, 20, 1}}},
        {"word ends at the width, then a space",
         kLeftReading,
         "aaaaaaaaaa bb",
         {{2, 10, 0, 0, 100, 1}, {13, 2, 0, 0, 20, 1}}},
        {"word ends at the width, then the end", kLeftReading, "aaaaaaaaaa", {{2, 10, 0, 0, 100, 1}}},
        {"display order, exact fit",
         kRightDisplay,
         "bb aaaaaaaaaa",
         {{5, 10, 0, 0, 100, 0x31}, {2, 2, 80, 0, 20, 0x31}}},
        {"display order hyphen",
         kRightDisplay,
         "bbbbbbb-aaaa",
         {{9, 5, 50, 0, 50, 0x31}, {2, 7, 30, 0, 70, 0x31}}},
        {"centred", 0x51, "bbbb aaaaaaa", {{7, 7, 15, 0, 70, 0x51}, {2, 4, 30, 0, 40, 0x51}}},
        {"both alignment bits: left", 0x71, "bbbb aaaaaaa", {{7, 7, 0, 0, 70, 0x71}, {2, 4, 0, 0, 40, 0x71}}},
        {"a break right after the first code is taken",
         kLeftReading,
         "a aaaaaaaaaaaa",
         {{2, 1, 0, 0, 10, 1}, {4, 10, 0, 0, 100, 1}, {14, 2, 0, 0, 20, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MakeView(0, 0, 100, 200);
        ASSERT_EQ(Layout({{k.flags, 0, k.text}}), kLayoutDone);
        ExpectLines(Lines(), k.lines);
        ExpectEveryCodeOnce(view);
    }
}

TEST_F(TextViewTest, MarginsKeepRoomAtTheAlignedEdge) {
    MakeView(0, 0, 100, 200);
    ASSERT_EQ(Layout({{0x31, 5, "aaaa bbbbbb"}, {0x11, 5, "cc"}, {0x51, 6, "dd"}, {0x31, 100, "ff ee"}}),
              kLayoutDone);
    ExpectLines(Lines(), {{7, 6, 35, 0, 60, 0x31},  // 100 - margin 5 - 60
                          {2, 4, 55, 0, 40, 0x31},
                          {16, 2, 5, 0, 20, 0x11},      // left: x = margin
                          {21, 2, 43, 0, 20, 0x51},     // centre: 6 + (100 - 6 - 20) / 2
                          {26, 2, 24, 20, 20, 0x31}});  // level 1 margin 36: 100 - (20 + 36) - 20
    // A margin not below the width is dropped.
    MakeView(0, 0, 50, 100);
    ASSERT_EQ(Layout({{0x31, 60, "aa"}}), kLayoutDone);
    EXPECT_EQ(view->lines[0].x, 30);
}

TEST_F(TextViewTest, LabelsHangInTheirOwnColumn) {
    // Label level 1 with tmMaxCharWidth 20: a 20-pixel column.
    MakeView(0, 0, 100, 200);
    // Reading order "aa bbbb cccc": the label "aa" is the last stored word.
    ASSERT_EQ(Layout({{0xB1, 0x40, "cccc bbbb aa"}, {0x11, 0x40, "ee dd"}, {0x01, 0x40, "ff gggggggg hh"}}),
              kLayoutDone);
    ExpectLines(Lines(), {{7, 4, 40, 20, 40, 0x31},   // x = 100 - 20 - width
                          {2, 4, 40, 0, 40, 0xB1},    // x = 80 - width
                          {17, 2, 20, 20, 20, 0x11},  // left-aligned: x = label column
                          {25, 8, 20, 20, 80, 0x01},  // reading order: offset is the label's
                          {37, 2, 20, 0, 20, 0x01}});
    ExpectEveryCodeOnce(view);
}

TEST_F(TextViewTest, LabelledReadingOrderLineCountsTheCodesAfterTheLabel) {
    MakeView(0, 0, 100, 200);
    ASSERT_EQ(Layout({{0x21, 0x40, "aa bbbb cccc dd"}}), kLayoutDone);
    // Allowance 80 past the label: "bbbb cccc" is 90, so "bbbb" alone.
    ExpectLines(Lines(), {{2, 4, 40, 20, 40, 0x21}, {10, 7, 10, 0, 70, 0x21}});
    ExpectEveryCodeOnce(view);
}

TEST_F(TextViewTest, ContinuationRecordKeepsTheHangingIndent) {
    MakeView(0, 0, 100, 200);
    // The second record begins with a space: no label, lines stay beside the
    // column of the first and move by the margin difference (3 - 0). Its
    // stored leading space ends its reading order and is measured with it.
    ASSERT_EQ(Layout({{0x31, 0x40, "bbbb aa"}, {0x31, 0x43, " cccc"}, {0x31, 0x40, "ee dd"}}), kLayoutDone);
    ExpectLines(Lines(), {{2, 4, 40, 20, 40, 0x31},
                          {12, 5, 27, 0, 50, 0x31},     // 100 - (20 + 3) - 50
                          {20, 2, 60, 20, 20, 0x31}});  // labelled again
    ExpectEveryCodeOnce(view);
}

// An empty record makes no line but sets the margin a continuation record
// then moves from: the low six bits of its second byte, dropped when not
// below the width.
TEST_F(TextViewTest, ContinuationAfterAnEmptyRecordMovesFromItsMargin) {
    struct Case {
        const char* name;
        int width;
        std::vector<Rec> records;
        Expect last;
    } cases[] = {
        {"labelled empty record: margin 5, then 7",
         100,
         {{0x31, 0x40, "bbbb aa"}, {0x31, 0x45, ""}, {0x31, 0x47, " cc"}},
         {15, 3, 63, 0, 30, 0x31}},  // 100 - 7 - 30
        {"margin 63 in a pane 50 wide is dropped; 0 - 62 is held at 0",
         50,
         {{0x31, 0, "a"}, {0x31, 0x3F, ""}, {0x31, 0x41, " b"}},
         {9, 2, 30, 0, 20, 0x31}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MakeView(0, 0, k.width, 200);
        ASSERT_EQ(Layout(k.records), kLayoutDone);
        std::vector<LineEntry> lines = Lines();
        ASSERT_EQ(lines.size(), 2u);
        ExpectLines({lines[1]}, {k.last});
    }
}

TEST_F(TextViewTest, RulesTakeTheirLengthAndAlignment) {
    struct Case {
        uint8_t flags;
        uint8_t second;
        int lines;
        uint16_t x, width;
    } cases[] = {
        {0x47, 200, 1, 30, 240},                          // (200 - 160) * 2 % of 300, centred
        {0x47, 255, 1, 0, 300},                           // 570 cut to the width
        {0x47, 0, 0, 0, 0},                               // nothing
        {0x07, 160, 1, 0, 160},  {0x27, 161, 1, 294, 6},  // 2 %, right-aligned
        {0x67, 10, 1, 0, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.second);
        MakeView(0, 0, 300, 200);
        ASSERT_EQ(Layout({{kHeading, 0, "a"}, {k.flags, k.second, ""}, {0x31, 0, "b"}}), kLayoutDone);
        ASSERT_EQ(view->lineCount, 2 + k.lines);
        if (k.lines) {
            const LineEntry& rule = view->lines[1];
            EXPECT_EQ(rule.x, k.x);
            EXPECT_EQ(rule.width, k.width);
            EXPECT_EQ(rule.count, 0);
            EXPECT_EQ(rule.offset, 6);
            EXPECT_EQ(rule.height, 20);
            EXPECT_EQ(rule.flags, k.flags);
        }
    }
    // A rule with 0x80 is followed by a blank row.
    MakeView(0, 0, 300, 200);
    ASSERT_EQ(Layout({{kHeading, 0, "a"}, {0xC7, 10, ""}, {0x31, 0, "b"}}), kLayoutDone);
    EXPECT_EQ(view->rowCount, 5);
    // A rule may open an article.
    ASSERT_EQ(Layout({{0x47, 10, ""}, {0x31, 0, "b"}}), kLayoutDone);
    EXPECT_EQ(view->lineCount, 2);
}

TEST_F(TextViewTest, EmptyParagraphMakesNoLineAndNoBlankRow) {
    MakeView(0, 0, 100, 200);
    ASSERT_EQ(Layout({{kHeading, 0, "a"}, {0x81, 0, ""}, {0x81, 0, ""}, {0x31, 0, "b"}}), kLayoutDone);
    EXPECT_EQ(view->lineCount, 2);
    EXPECT_EQ(view->rowCount, 3);
}

TEST_F(TextViewTest, TrailingSpacesDoNotLoseTheBlankRow) {
    MakeView(0, 0, 100, 200);
    ASSERT_EQ(Layout({{0x81, 0, "aaaaaaaaaa "}, {0x01, 0, "b"}}), kLayoutDone);
    ASSERT_EQ(view->lineCount, 2);
    EXPECT_EQ(view->lines[0].flags, 0x81);
    EXPECT_EQ(view->rowCount, 3);
}

// Flags 0x80 alone (normal, reading order, left, blank row): its lines must
// not read as the end of the list, neither inside the paragraph nor at the end.
TEST_F(TextViewTest, BareBlankRowRecordKeepsItsLinesInTheList) {
    MakeView(0, 0, 100, 200);
    ASSERT_EQ(Layout({{kHeading, 0, "a"}, {0x80, 0, "bbbbb ccccc ddddd"}}), kLayoutDone);
    ASSERT_EQ(view->lineCount, 4);
    for (int i = 0; i < view->lineCount; ++i) EXPECT_NE(view->lines[i].flags, 0) << i;
    EXPECT_EQ(view->lines[4].flags, 0);
    EXPECT_EQ(view->rowCount, 5);  // heading, its blank row, three lines; no blank row at the end
    ExpectEveryCodeOnce(view);
}

TEST_F(TextViewTest, StyleChangesSelectTheRecordsFontAndHeight) {
    dc.metricsFn = [](const FontSpec* fontSpec) {
        TextMetrics m{20, 16, 4, 0, 0, 10, 20};
        if (fontSpec && fontSpec->height) m.tmHeight = -fontSpec->height;
        return m;
    };
    MakeView(0, 0, 100, 200);
    FontHandle stock = dc.CurrentFont();
    ASSERT_EQ(Layout({{kHeading, 0, "a"}, {0xDC, 0, "b"}, {0x59, 0, "c"}, {0xB1, 0, "d"}}), kLayoutDone);
    std::vector<LineEntry> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].height, 16);  // 12 pt at 96 dpi
    EXPECT_EQ(lines[1].height, 20);  // 15 pt
    EXPECT_EQ(lines[2].height, 16);
    EXPECT_EQ(lines[3].height, 16);
    // The font is put back, the colour never touched.
    EXPECT_EQ(dc.CurrentFont(), stock);
    EXPECT_EQ(dc.CountCalls(FakeSurface::CallKind::SetTextColour), 0);
    EXPECT_TRUE(dc.misuse.empty());
    EXPECT_EQ(dc.fonts.size(), 4u);  // keys 0x01, 0x11 (0xD1 and 0xB1), 0x1C, 0x19
}

TEST_F(TextViewTest, LastPageStartsWhereTheEndFillsTheView) {
    std::vector<Rec> ten(10, Rec{0xB1, 0, "a"});
    struct Case {
        int height;
        uint16_t lastPageStart;
    } cases[] = {{100, 14}, {90, 15}, {400, 0}, {10, 19}, {20, 18}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        MakeView(0, 0, 100, k.height);
        ASSERT_EQ(Layout(ten), kLayoutDone);
        EXPECT_EQ(view->rowCount, 19);
        EXPECT_EQ(view->lastPageStart, k.lastPageStart);
        EXPECT_EQ(ComputeLastPageStart(view), k.lastPageStart);
    }
    view->rowCount = 0;
    EXPECT_EQ(ComputeLastPageStart(view), -1);
    EXPECT_EQ(ComputeLastPageStart(nullptr), -1);
}

TEST_F(TextViewTest, LayoutResultCodes) {
    MakeView(0, 0, 100, 100);
    EXPECT_EQ(LayoutText(nullptr, nullptr, true), kLayoutNoView);
    ASSERT_EQ(Layout({{kHeading, 0, "a"}, {0x31, 0, "b"}}), kLayoutDone);
    uint8_t* old = view->text;
    view->hitStart = 3;
    view->hitEnd = 4;
    const uint16_t rows = view->rowCount, lastPage = view->lastPageStart;

    // Unusable first records: refused before anything changes, so the view
    // keeps its text, lines, rows and hit.
    std::vector<uint8_t> noRecords = {0, 0, 0, 0};
    std::vector<uint8_t> emptyFirst = Bytes({{kHeading, 0, ""}, {0x31, 0, "b"}});
    for (const std::vector<uint8_t>* bad : {&noRecords, &emptyFirst}) {
        uint8_t* given = Owned(*bad);
        EXPECT_EQ(LayoutText(view, given, true), kLayoutBadData);
        EXPECT_EQ(view->text, old);
        EXPECT_EQ(view->lineCount, 2);
        EXPECT_EQ(view->rowCount, rows);
        EXPECT_EQ(view->lastPageStart, lastPage);
        EXPECT_EQ(view->hitStart, 3);
        EXPECT_EQ(view->hitEnd, 4);
        PlainFree(given);  // it stayed with the caller
    }

    // No text: 2, the lines stay; release frees the old text.
    EXPECT_EQ(LayoutText(view, nullptr, false), kLayoutNoText);
    EXPECT_EQ(view->text, old);
    EXPECT_EQ(LayoutText(view, nullptr, true), kLayoutNoText);
    EXPECT_EQ(view->text, nullptr);
    EXPECT_EQ(view->lineCount, 2);
}

TEST_F(TextViewTest, ResizeLaysTheOwnTextOutAgain) {
    MakeView(0, 0, 100, 100);
    EXPECT_EQ(ResizeTextView(nullptr, 10, 10), -1);
    EXPECT_EQ(ResizeTextView(view, 100, 100), kLayoutNoText);
    ASSERT_EQ(Layout({{0x31, 0, "aaaa bbbb cccc"}}), kLayoutDone);
    EXPECT_EQ(view->lineCount, 2);
    uint8_t* text = view->text;
    EXPECT_EQ(ResizeTextView(view, 0, 100), kResizeBadSize);
    EXPECT_EQ(ResizeTextView(view, 100, -1), kResizeBadSize);
    EXPECT_EQ(view->width, 100);
    EXPECT_EQ(view->lineCount, 2);
    EXPECT_EQ(ResizeTextView(view, 50, 80), kLayoutDone);
    EXPECT_EQ(view->width, 50);
    EXPECT_EQ(view->height, 80);
    EXPECT_EQ(view->lineCount, 3);
    EXPECT_EQ(view->text, text);
}

// When not even one code fits, each line still takes at least one code and a
// labelled first line with no room takes its label alone.
TEST_F(TextViewTest, NarrowPanesStillPlaceEveryCodeOnce) {
    struct Case {
        const char* name;
        int width;
        int maxCharWidth;
        std::vector<Rec> records;
        int lines;
    } cases[] = {
        {"narrower than a glyph",
         5,
         20,
         {{0x31, 0,
           "aaa b\x15"
           "b"}},
         5},
        {"a letter keeps its points",
         5,
         20,
         {{0x31, 0,
           "\x15"
           "a\x16\x17"
           "b"}},
         2},
        {"reading order", 5, 20, {{0x01, 0, "ab cd"}}, 4},
        {"label column as wide as the pane", 100, 100, {{0x31, 0x40, "bbb aa"}}, 4},
        {"label column wider than the pane", 100, 200, {{0x01, 0xC0, "aa bb"}}, 3},
        {"margin leaves no room", 80, 20, {{0x31, 0x7F, "cc bb aa"}, {0x31, 0x40, " dd"}}, 6},
        {"one glyph wide", 10, 20, {{0x31, 0, "abcdef"}}, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dc.metrics.tmMaxCharWidth = k.maxCharWidth;
        MakeView(0, 0, k.width, 100);
        ASSERT_EQ(Layout(k.records), kLayoutDone);
        EXPECT_EQ(view->lineCount, k.lines);
        ExpectEveryCodeOnce(view);
    }
}

TEST_F(TextViewTest, LineArrayGrowsBy128) {
    std::vector<Rec> many(300, Rec{0x31, 0, "a"});
    MakeView(0, 0, 100, 100);
    ASSERT_EQ(Layout(many), kLayoutDone);
    EXPECT_EQ(view->lineCount, 300);
    EXPECT_EQ(view->capacity, 384);
    EXPECT_EQ(view->lines[300].flags, 0);
    ExpectEveryCodeOnce(view);
    // Later layouts reuse the array; it never shrinks.
    LineEntry* lines = view->lines;
    ASSERT_EQ(Layout({{0x31, 0, "a"}}), kLayoutDone);
    EXPECT_EQ(view->lines, lines);
    EXPECT_EQ(view->capacity, 384);

    MakeView(0, 0, 100, 100, 100);
    ASSERT_EQ(Layout(many), kLayoutDone);
    EXPECT_EQ(view->capacity, 356);
    EXPECT_EQ(view->lineCount, 300);
}

TEST_F(TextViewTest, GrowLineEntriesCopiesAndEndsTheListWhenMemoryRunsOut) {
    MakeView(0, 0, 100, 100, 2);
    view->lines[0] = LineEntry{1, 2, 3, 4, 5, 6, 7};
    view->lines[1] = LineEntry{8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(GrowLineEntries(view, 1), 0);  // room yet
    EXPECT_EQ(view->capacity, 2);
    ASSERT_EQ(GrowLineEntries(view, 2), 0);
    EXPECT_EQ(view->capacity, 130);
    EXPECT_EQ(view->lines[1].height, 13);
    EXPECT_EQ(view->lines[0].flags, 7);
    SetAllocFailAfter(1);
    view->lines[1].flags = 9;
    EXPECT_EQ(GrowLineEntries(view, 130), kGrowNoMemory);
    EXPECT_EQ(view->capacity, 130);
    EXPECT_EQ(view->lines[130].flags, 0);
    EXPECT_EQ(view->lines[1].flags, 9);
}

TEST_F(TextViewTest, MoreThan65408LinesEndsAsMemoryExhausted) {
    // One code per line in a pane one glyph wide; the panes' arrays start at
    // 100 entries, not a multiple of the growth, and still reach the limit.
    for (int initial : {0, 100}) {
        SCOPED_TRACE(initial);
        MakeView(0, 0, 10, 100, initial);
        uint8_t* full = Owned({{0x31, 0, std::string(kMaxLineCapacity, 'a')}});
        ASSERT_EQ(LayoutText(view, full, true), kLayoutDone);
        EXPECT_EQ(view->lineCount, kMaxLineCapacity);
        EXPECT_EQ(view->capacity, kMaxLineCapacity);

        uint8_t* text = Owned({{0x31, 0, std::string(kMaxLineCapacity + 1, 'a')}});
        FontHandle stock = dc.CurrentFont();
        EXPECT_EQ(LayoutText(view, text, true), kLayoutNoMemory);
        EXPECT_EQ(view->capacity, kMaxLineCapacity);
        EXPECT_EQ(view->lines[kMaxLineCapacity].flags, 0);
        EXPECT_EQ(view->lines[kMaxLineCapacity - 1].count, 1);
        EXPECT_EQ(view->text, nullptr);
        EXPECT_EQ(dc.CurrentFont(), stock);
        PlainFree(text);
    }
}

TEST_F(TextViewTest, MemoryFailuresEndTheLayoutCleanly) {
    std::vector<Rec> many(200, Rec{0x31, 0, "aaaa bbbb cccc"});
    // Allocations in a layout of a view without lines: the array, the fonts'
    // cache entry, the scratch copy, the growth.
    for (long n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        MakeView(0, 0, 100, 100);
        FontHandle stock = dc.CurrentFont();
        uint8_t* text = Owned(many);
        SetAllocFailAfter(n);
        int result = LayoutText(view, text, true);
        SetAllocFailAfter(0);
        EXPECT_EQ(dc.CurrentFont(), stock);
        EXPECT_TRUE(dc.misuse.empty());
        if (result == kLayoutDone) {
            EXPECT_EQ(view->text, text);
            continue;
        }
        EXPECT_EQ(result, kLayoutNoMemory);
        EXPECT_EQ(view->text, nullptr);
        if (view->lines) {
            EXPECT_EQ(view->lines[view->lineCount].flags, 0);
        }
        PlainFree(text);
    }
}

TEST_F(TextViewTest, FailedLayoutDoesNotLeaveForeignLinesUnderTheOldText) {
    MakeView(0, 0, 100, 100);
    ASSERT_EQ(Layout({{0x31, 0, "a"}}), kLayoutDone);
    uint8_t* old = view->text;
    std::vector<Rec> many(200, Rec{0x31, 0, "aaaa"});
    uint8_t* text = Owned(many);
    SetAllocFailAfter(2);  // the scratch copy, then the first growth
    EXPECT_EQ(LayoutText(view, text, false), kLayoutNoMemory);
    SetAllocFailAfter(0);
    EXPECT_EQ(view->text, old);
    EXPECT_EQ(view->lineCount, 0);
    EXPECT_EQ(view->lines[0].flags, 0);
    PlainFree(text);
}
