// Where a view's lines are: the codes each shows with its hanging label, the
// row that shows an offset, the code under a point, a span's rectangles and
// the top line kept across a new layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_test_support.h"
#include "view/line_geometry.h"

namespace {

using layout_test::Rec;

class LineGeometryTest : public layout_test::TextViewTest {
protected:
    // The index of the only labelled line.
    int32_t LabelledLine() const {
        for (int32_t i = 0; i < view->lineCount; ++i)
            if (view->lines[i].labelWidth != 0) return i;
        return -1;
    }
};

// A labelled paragraph's first line shows its label: in display order the
// last stored word, in reading order the first one. Every offset the line
// shows finds it, and ScrollToOffset brings it to the top.
TEST_F(LineGeometryTest, ALabelBelongsToItsLine) {
    struct Case {
        const char* what;
        uint8_t flags;
        std::string text;
        int32_t labelFirst;  // the label's stored offsets, from the record's text
        int32_t labelLast;
    };
    const Case cases[] = {
        {"display order", 0xB1, "ccc ccc ccc ccc ccc ccc ccc ccc ccc ccc qq", 40, 41},
        {"reading order", 0xA1, "qq ccc ccc ccc ccc ccc ccc ccc ccc ccc ccc", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeView(0, 0, 200, 40);
        std::vector<Rec> records(6, Rec{0xB1, 0, "bbbb"});  // rows 0..11
        records.push_back({c.flags, 0x40, c.text});
        records.insert(records.end(), 4, Rec{0xB1, 0, "bbbb"});
        ASSERT_EQ(Layout(records), kLayoutDone);
        const int32_t line = LabelledLine();
        ASSERT_GT(line, 0);
        const int32_t textAt = 6 * 7 + 2;
        LineSpan span{};
        ASSERT_TRUE(SpanOfLine(view, line, &span));
        EXPECT_TRUE(span.labelled);
        EXPECT_LE(span.first, textAt + c.labelFirst);
        EXPECT_GE(span.last, textAt + c.labelLast);
        for (int32_t o = textAt + c.labelFirst; o <= textAt + c.labelLast; ++o) {
            EXPECT_EQ(LineShowing(view, o), line) << o;
            EXPECT_EQ(RowShowing(view, o), 12) << o;
            SetTopRow(view, 0);
            EXPECT_EQ(ScrollToOffset(view, o), 1);
            EXPECT_EQ(TopLine(view), line);
        }
        // The next line of the paragraph does not claim the label.
        ASSERT_TRUE(SpanOfLine(view, line + 1, &span));
        EXPECT_FALSE(span.labelled);
        EXPECT_TRUE(textAt + c.labelFirst > span.last || textAt + c.labelLast < span.first);
        EXPECT_EQ(LineShowing(view, 60000), -1);
    }
}

TEST_F(LineGeometryTest, RowsAndTheLineAtARow) {
    MakeView(0, 0, 200, 60);
    ASSERT_EQ(Layout({{0xB1, 0, "a"}, {0x31, 0, "b"}, {0xB1, 0, "c"}, {0x31, 0, "d"}}), kLayoutDone);
    // a (rows 0, 1), b (2), c (3, 4), d (5).
    const int32_t rowOf[] = {0, 2, 3, 5, 6};
    for (int32_t i = 0; i <= 4; ++i) EXPECT_EQ(RowOfLine(view, i), rowOf[i]) << i;
    struct At {
        int32_t row, line;
        bool blank;
    };
    for (const At& a : {At{0, 0, false}, At{1, 1, true}, At{2, 1, false}, At{4, 3, true}, At{5, 3, false},
                        At{9, 4, false}}) {
        const RowPlace p = LineAtRow(view, a.row);
        EXPECT_EQ(p.line, a.line) << a.row;
        EXPECT_EQ(p.onBlankRow, a.blank) << a.row;
    }
    // A top row beyond the rows is the last page's, as painting shows it.
    SetTopRow(view, 40);
    EXPECT_EQ(TopRow(view), view->lastPageStart);
    EXPECT_TRUE(HasLine(view, 3));
    EXPECT_FALSE(HasLine(view, 4));
    EXPECT_FALSE(HasLine(view, -1));
}

// The code under a point: found by the glyph table, right to left from the
// line's right end in stored order (the way the glyphs are put down); the
// label beside its column; nothing on a blank row or beside the text.
TEST_F(LineGeometryTest, TheCodeUnderAPoint) {
    MakeView(0, 0, 200, 100);
    // "abc de": label "de" in a 20-pixel column; the line is 30 px at x 150.
    ASSERT_EQ(Layout({{0xB1, 0x40, "abc de"}, {0xB1, 0, "fg"}}), kLayoutDone);
    ASSERT_EQ(view->lines[0].x, 150);
    const int32_t t = 2;  // the first record's text
    struct Probe {
        int32_t x, y, code;
    };
    const Probe probes[] = {
        {150, 5, t + 0},   {159, 19, t + 0}, {160, 0, t + 1},   {179, 5, t + 2},  // "abc"
        {180, 5, t + 4},   {195, 5, t + 5},                                       // the label
        {149, 5, -1},      {100, 5, -1},                                          // left of the text
        {185, 25, -1},                                                            // the blank row
        {180, 45, 11 + 0}, {189, 45, 11},    {199, 45, 11 + 1},                   // "fg", right-aligned
        {205, 5, -1},      {190, 95, -1},                                         // outside the lines
    };
    for (const Probe& p : probes) EXPECT_EQ(CodeAtPoint(view, p.x, p.y), p.code) << p.x << "," << p.y;
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());
    EXPECT_EQ(CodeAtPoint(nullptr, 0, 0), -1);
}

// A span over two lines: a rectangle on each, where the highlight fills.
TEST_F(LineGeometryTest, TheRectanglesOfASpan) {
    MakeView(0, 0, 60, 100);
    // "aaaa bbbb" breaks into "bbbb" (first in reading order) and "aaaa".
    ASSERT_EQ(Layout({{0xB1, 0, "aaaa bbbb"}}), kLayoutDone);
    ASSERT_EQ(view->lineCount, 2);
    Rect rects[4];
    const int n = SpanRects(view, 2 + 2, 2 + 7, rects, 4);  // "aa bb"
    ASSERT_EQ(n, 2);
    // bbbb at x 20..60: its first two stored codes, the left half.
    EXPECT_EQ(rects[0].left, 20);
    EXPECT_EQ(rects[0].right, 40);
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_EQ(rects[0].bottom, 20);
    // aaaa below: its last two codes, the right half.
    EXPECT_EQ(rects[1].left, 40);
    EXPECT_EQ(rects[1].right, 60);
    EXPECT_EQ(rects[1].top, 20);
    EXPECT_EQ(SpanRects(view, 2 + 2, 2 + 7, rects, 1), 1);
    EXPECT_EQ(SpanRects(view, 40, 50, rects, 4), 0);
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());
}

// A new font lays the lines out again; the top line stays on top, a
// labelled one too, whichever way the size goes.
TEST_F(LineGeometryTest, ANewLayoutKeepsTheTopLineWithItsLabel) {
    // Glyphs half as wide as the font is high, so every size wraps anew.
    dc.widthFn = [](const FontSpec* f, char16_t) { return f ? -f->height / 2 : 8; };
    struct Case {
        const char* what;
        uint8_t flags;
        std::string text;
        int32_t size;
    };
    const std::string words = "ccc ccc ccc ccc ccc ccc ccc ccc ccc ccc ccc ccc";
    const Case cases[] = {
        {"display order, larger", 0xB1, words + " qq", 24},
        {"display order, smaller", 0xB1, words + " qq", 9},
        {"reading order, larger", 0xA1, "qq " + words, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeView(0, 0, 200, 100);
        std::vector<Rec> records(5, Rec{0xB1, 0, "bbbb"});
        records.push_back({c.flags, 0x40, c.text});
        records.insert(records.end(), 10, Rec{0xB1, 0, "bbbb"});
        ASSERT_EQ(Layout(records), kLayoutDone);
        SetTopRow(view, RowOfLine(view, LabelledLine()));
        ASSERT_EQ(TopLine(view), LabelledLine());
        FontRecord zoomed = font;
        zoomed.size = c.size;
        ASSERT_EQ(ReplaceTextViewFont(view, zoomed), 0);
        ASSERT_EQ(RelayoutKeepingTopLine(view), kLayoutDone);
        EXPECT_EQ(TopLine(view), LabelledLine());
        EXPECT_EQ(view->firstRow, 10);
    }
}

}  // namespace
