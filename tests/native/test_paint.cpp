// Painting a view line by line, the first visible row, scrolling, printing's
// page by page walk and the font change, on a FakeSurface with 10-pixel glyphs.
#include <gtest/gtest.h>

#include <cstring>

#include "paint_test_support.h"
#include "view/line_geometry.h"

using paint_test::Codes;
using paint_test::Letter;
using paint_test::PaintFixture;
using paint_test::Record;
using Kind = FakeSurface::CallKind;

namespace {

// One single-letter line per entry, 20 px high, each letter its own record so
// that the drawn unit tells which line was painted.
struct LineDef {
    uint8_t flags;
    uint8_t code;
};

class LinesTest : public PaintFixture {
protected:
    void MakeLines(const std::vector<LineDef>& defs, int height, uint16_t lastPageStart) {
        MakeView(0, 100, 200, height);
        std::vector<uint8_t> text;
        std::vector<LineEntry> lines;
        for (const LineDef& s : defs) {
            uint16_t offset = static_cast<uint16_t>(text.size() + 2);
            text.insert(text.end(), {s.flags, 0, s.code, 0});
            lines.push_back(LineEntry{offset, 1, 50, 0, 10, 20, s.flags});
        }
        text.insert(text.end(), {0, 0, 0, 0});
        SetLines(text, lines, lastPageStart);
    }

    // (letter, top) of every glyph drawn.
    std::vector<std::pair<char16_t, int>> Painted() const {
        std::vector<std::pair<char16_t, int>> out;
        for (const auto& c : Draws()) out.emplace_back(c.units[0], c.rect.top);
        return out;
    }
};

// Rows: a(0) blank(1) b(2) c(3) blank(4) d(5) e(6).
const std::vector<LineDef> kSeven = {{0xB1, 'a'}, {0x31, 'b'}, {0xB1, 'c'}, {0x31, 'd'}, {0x31, 'e'}};

TEST_F(LinesTest, FirstRowBeyondTheEndPullsBackToTheLastPage) {
    MakeLines(kSeven, 200, 3);
    view->firstRow = 9;
    EXPECT_EQ(PaintTextView(view, false), 0);
    EXPECT_EQ(view->firstRow, 3);
    using P = std::pair<char16_t, int>;
    EXPECT_EQ(Painted(), (std::vector<P>{{Letter('c'), 100}, {Letter('d'), 140}, {Letter('e'), 160}}));
    EXPECT_EQ(view->paintedRows, 4);
}

TEST_F(LinesTest, FirstRowOnABlankRowStartsWithTheNextLineOneRowLower) {
    MakeLines(kSeven, 200, 3);
    view->lines[2].height = 30;  // c
    view->lines[3].height = 15;  // d: the start is lowered by its height
    view->firstRow = 4;          // the blank row after c
    PaintTextView(view, false);
    using P = std::pair<char16_t, int>;
    EXPECT_EQ(Painted(), (std::vector<P>{{Letter('d'), 115}, {Letter('e'), 130}}));
    EXPECT_EQ(view->firstRow, 4);
    EXPECT_EQ(view->paintedRows, 2);
}

TEST_F(LinesTest, OnlyWholeLinesArePaintedAndCounted) {
    // 50 px: a (20) and its blank row (20) fit, b would need 20 of the 10 left.
    MakeLines(kSeven, 50, 3);
    PaintTextView(view, true);
    using P = std::pair<char16_t, int>;
    EXPECT_EQ(Painted(), (std::vector<P>{{Letter('a'), 100}}));
    EXPECT_EQ(view->paintedRows, 2);
    // The whole rectangle is cleared, the unpainted bottom included.
    auto fills = dc.CallsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].colour, kColourWhite);
    EXPECT_EQ(fills[0].rect.top, 100);
    EXPECT_EQ(fills[0].rect.bottom, 150);
    EXPECT_EQ(fills[0].rect.right, 200);
    EXPECT_EQ(PaintTextViewFrom(view, nullptr, 0), 1);  // a page from a stops before b
}

TEST_F(LinesTest, PrintingWalksPagesFromTheLineTheLastOneStoppedAt) {
    MakeLines(kSeven, 60, 3);
    view->firstRow = 5;  // a page starts at its line, not at the top row
    std::vector<std::u16string> pages;
    int32_t line = 0;
    for (int page = 0; page < 5; ++page) {
        dc.ClearCalls();
        const int32_t next = PaintTextViewFrom(view, &dc, line);
        if (view->paintedRows == 0) break;
        std::u16string letters;
        for (const auto& c : Draws()) letters += c.units;
        pages.push_back(letters);
        line = next;
    }
    // 60 px: a + blank + b; c + blank + d; e.
    std::u16string a(1, Letter('a')), b(1, Letter('b')), c(1, Letter('c')), d(1, Letter('d')),
        e(1, Letter('e'));
    EXPECT_EQ(pages, (std::vector<std::u16string>{a + b, c + d, e}));
    EXPECT_EQ(line, view->lineCount);
    EXPECT_EQ(view->firstRow, 5);
}

TEST_F(LinesTest, RuleIsAOnePixelBlackRectangleAndTheBrushIsPutBack) {
    MakeView(0, 0, 200, 100);
    std::vector<uint8_t> text = {0x87, 50, 0, 0, 0, 0, 0};
    SetLines(text, {LineEntry{2, 0, 30, 0, 50, 20, 0x87}}, 0);
    BrushHandle before = dc.currentBrush();
    EXPECT_EQ(PaintTextView(view, false), 0);
    auto rects = dc.CallsOf(Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect.left, 30);
    EXPECT_EQ(rects[0].rect.top, 10);
    EXPECT_EQ(rects[0].rect.right, 80);
    EXPECT_EQ(rects[0].rect.bottom, 11);
    EXPECT_EQ(rects[0].brush, dc.StockBrushOf(kBlackBrush));
    EXPECT_EQ(dc.currentBrush(), before);
    EXPECT_EQ(view->paintedRows, 2);
}

TEST_F(PaintFixture, PaintRefusesAViewWithoutTextOrLines) {
    EXPECT_EQ(PaintTextView(nullptr, true), -1);
    MakeView(0, 0, 100, 100);
    EXPECT_EQ(PaintTextView(view, true), -1);
    EXPECT_EQ(PaintHighlight(view), -1);
    EXPECT_EQ(dc.calls.size(), 0u);
}

struct ScrollCase {
    int firstRow, lastPageStart, rowCount, delta;
    bool repaint;
    int result, endRow;
};

class ScrollTest : public PaintFixture, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTest, MovesFirstRowWithinTheText) {
    const ScrollCase& c = GetParam();
    MakeView(0, 0, 100, 100);
    view->firstRow = static_cast<uint16_t>(c.firstRow);
    view->lastPageStart = static_cast<uint16_t>(c.lastPageStart);
    view->rowCount = static_cast<uint16_t>(c.rowCount);
    // No text: a repaint that happens returns -1.
    EXPECT_EQ(ScrollTextView(view, c.delta, c.repaint, true), c.result);
    EXPECT_EQ(view->firstRow, c.endRow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollTest,
    ::testing::Values(ScrollCase{1, 80, 100, -3, false, 3, 0}, ScrollCase{0, 80, 100, -1, false, 1, 0},
                      ScrollCase{80, 80, 100, 1, false, 1, 80}, ScrollCase{80, 80, 100, 0, true, 1, 80},
                      ScrollCase{85, 80, 100, 1, false, 1, 85}, ScrollCase{70, 80, 100, 20, false, 3, 90},
                      ScrollCase{70, 80, 100, 40, false, 3, 80}, ScrollCase{90, 80, 100, -15, false, 3, 75},
                      ScrollCase{10, 80, 100, 2147483647, false, 3, 80},
                      ScrollCase{10, 80, 100, -2147483647, false, 3, 0},
                      ScrollCase{10, 80, 100, 5, true, -1, 15}));

TEST_F(PaintFixture, ScrollWithoutAViewFails) {
    EXPECT_EQ(ScrollTextView(nullptr, 1, false, true), -1);
}

TEST_F(PaintFixture, ScrollWithRepaintPaintsOnceWithTheBackgroundCleared) {
    MakeView(0, 0, 100, 40);
    ASSERT_EQ(Layout({{0x31, 0, Codes("abc")}, {0x31, 0, Codes("def")}, {0x31, 0, Codes("ghi")}}), 0);
    ASSERT_EQ(view->rowCount, 3);
    ASSERT_EQ(view->lastPageStart, 1);
    dc.ClearCalls();
    EXPECT_EQ(ScrollTextView(view, 1, true, true), 0);
    EXPECT_EQ(view->firstRow, 1);
    EXPECT_EQ(dc.CountCalls(Kind::FillRect), 1);
    EXPECT_EQ(Draws().front().units, std::u16string(1, Letter('f')));
}

TEST_F(PaintFixture, ScrollToOffsetFindsTheLineAndStopsAtTheLastPage) {
    MakeView(0, 0, 100, 40);
    // Rows: abc(0) blank(1) def(2) ghi(3) jkl(4).
    ASSERT_EQ(Layout({{0xB1, 0, Codes("abc")},
                      {0x31, 0, Codes("def")},
                      {0x31, 0, Codes("ghi")},
                      {0x31, 0, Codes("jkl")}}),
              0);
    ASSERT_EQ(view->lastPageStart, 3);
    const int def = view->lines[1].offset;
    EXPECT_EQ(ScrollToOffset(view, def + 3), 1);  // the end of a line still belongs to it
    EXPECT_EQ(view->firstRow, 2);
    EXPECT_EQ(ScrollToOffset(view, view->lines[3].offset + 1), 1);
    EXPECT_EQ(view->firstRow, 3);  // row 4 would run past the last page
    view->firstRow = 1;
    EXPECT_EQ(ScrollToOffset(view, 60000), 0);
    EXPECT_EQ(view->firstRow, 1);
    EXPECT_EQ(ScrollToOffset(nullptr, 0), 0);
}

TEST_F(PaintFixture, SetTextViewFontRemakesEveryFontRemeasuresAndPaintsOnce) {
    MakeView(0, 0, 300, 200);
    ASSERT_EQ(Layout({{0xDC, 0, Codes("head")}, {0xB1, 0, Codes("abc def")}}), 0);
    ASSERT_EQ(PaintTextView(view, false), 0);
    int entries = 0;
    for (FontCacheEntry* e = view->fontCache; e; e = e->next) ++entries;
    ASSERT_GE(entries, 2);
    const int fontsBefore = static_cast<int>(dc.fonts.size());
    dc.ClearCalls();

    FontRecord bigger = font;
    bigger.size = 24;
    EXPECT_EQ(SetTextViewFont(view, bigger), 0);
    EXPECT_EQ(view->font.size, 24);
    EXPECT_EQ(dc.CountCalls(Kind::CreateFont), entries);
    EXPECT_EQ(dc.LiveFonts(), entries);
    for (int i = 0; i < fontsBefore; ++i) EXPECT_TRUE(dc.fonts[i].deleted) << i;
    // Every table measured again: 112 single units per font selected.
    EXPECT_GE(dc.CountCalls(Kind::MeasureExtent), 112 * 2);
    auto fills = dc.CallsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].colour, kColourWhite);
    EXPECT_TRUE(dc.misuse.empty());
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());

    // No text to lay out: nothing painted.
    DestroyTextView(view, true);
    MakeView(0, 0, 300, 200);
    dc.ClearCalls();
    EXPECT_EQ(SetTextViewFont(view, bigger), 1);
    EXPECT_EQ(dc.CountCalls(Kind::DrawText), 0);
    EXPECT_EQ(SetTextViewFont(nullptr, bigger), -1);
}

TEST_F(PaintFixture, AFontThatCannotBeRemadeWhileSelectedIsReleasedLater) {
    MakeView(0, 0, 300, 200);
    ASSERT_EQ(Layout({{0xB1, 0, Codes("abc def")}}), 0);
    const FontHandle stock = dc.CurrentFont();
    SelectStyle(view, kStylePlain);  // left selected, as during a paint
    FontRecord bigger = font;
    bigger.size = 24;
    dc.failAllFonts = true;
    ASSERT_EQ(ReplaceTextViewFont(view, bigger), 0);
    EXPECT_TRUE(dc.misuse.empty());  // the selected font was not deleted
    dc.SelectFontHandle(stock);
    // The next change, with the old font no longer selected, releases it.
    dc.failAllFonts = false;
    bigger.size = 28;
    ASSERT_EQ(ReplaceTextViewFont(view, bigger), 0);
    DestroyTextView(view, true);
    view = nullptr;
    EXPECT_EQ(dc.LiveFonts(), 0);
    EXPECT_TRUE(dc.misuse.empty());

    // Released with the view when no later change comes.
    MakeView(0, 0, 300, 200);
    ASSERT_EQ(Layout({{0xB1, 0, Codes("abc def")}}), 0);
    SelectStyle(view, kStylePlain);
    dc.failAllFonts = true;
    ASSERT_EQ(ReplaceTextViewFont(view, bigger), 0);
    dc.failAllFonts = false;
    dc.SelectFontHandle(stock);
    DestroyTextView(view, true);
    view = nullptr;
    EXPECT_EQ(dc.LiveFonts(), 0);
    EXPECT_TRUE(dc.misuse.empty());
}

TEST_F(PaintFixture, PaintPutsBackFontAndColoursAndLeavesGlyphModeTransparent) {
    MakeView(0, 0, 300, 200);
    ASSERT_EQ(Layout({{0xDC, 0, Codes("head")}, {0xB1, 0x40, Codes("abc def gh")}, {0x59, 0, Codes("xy")}}),
              0);
    view->hitStart = view->lines[1].offset;
    view->hitEnd = static_cast<uint16_t>(view->hitStart + 2);
    dc.SetTextColour(0x123456);
    dc.SetBackColour(0x654321);
    dc.SetBackMode(kBkOpaque);
    dc.ClearCalls();
    EXPECT_EQ(PaintTextView(view, true), 0);
    // The heading was drawn blue, the rest black, the hit blue on yellow.
    bool blue = false, black = false;
    for (const auto& c : Draws()) {
        blue = blue || c.textColour == kColourBlue;
        black = black || c.textColour == kColourBlack;
    }
    EXPECT_TRUE(blue && black);
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());
    EXPECT_EQ(dc.textColour(), 0x123456u);
    EXPECT_EQ(dc.backColour(), 0x654321u);
    EXPECT_EQ(dc.backMode(), kBkTransparent);
    EXPECT_EQ(dc.LiveBrushes(), 0);
    EXPECT_TRUE(dc.misuse.empty());
}

TEST_F(PaintFixture, TheMarkIsTintedUnderItsOwnColourAndTheHitOverIt) {
    MakeView(0, 0, 300, 200);
    ASSERT_EQ(Layout({{0xDC, 0, Codes("head")}, {0xB1, 0x40, Codes("abc def gh")}, {0x59, 0, Codes("xy")}}),
              0);
    const int32_t start = view->lines[1].offset;
    SetMarkSpan(view, start, start + 7);
    SetHitSpan(view, start + 4, start + 6);
    Rect want[4];
    const int pieces = SpanRects(view, start, start + 7, want, 4);
    ASSERT_GE(pieces, 1);
    dc.SetTextColour(0x123456);
    dc.ClearCalls();
    EXPECT_EQ(PaintTextView(view, true), 0);
    const std::vector<FakeSurface::Call>& calls = dc.calls;
    size_t tint = calls.size(), yellow = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind != FakeSurface::CallKind::FillRect) continue;
        if (calls[i].colour == kColourMarkTint && tint == calls.size()) tint = i;
        if (calls[i].colour == kColourYellow && yellow == calls.size()) yellow = i;
    }
    ASSERT_LT(tint, calls.size());
    ASSERT_LT(yellow, calls.size());
    EXPECT_LT(tint, yellow);  // the hit is drawn over the mark
    // Each tint lies where the span's rectangles are.
    int tints = 0;
    for (const auto& c : dc.CallsOf(FakeSurface::CallKind::FillRect)) {
        if (c.colour != kColourMarkTint) continue;
        ++tints;
        bool found = false;
        for (int k = 0; k < pieces; ++k)
            found = found || (c.rect.left == want[k].left && c.rect.right == want[k].right &&
                              c.rect.top == want[k].top - 1);
        EXPECT_TRUE(found) << c.rect.left << ".." << c.rect.right;
    }
    EXPECT_EQ(tints, pieces);
    // The marked codes are drawn again on the tint in the paragraph's own black.
    bool drawnOnTint = false;
    for (size_t i = tint + 1; i < yellow; ++i) {
        const auto& c = calls[i];
        if (c.kind != FakeSurface::CallKind::DrawGlyphs && c.kind != FakeSurface::CallKind::DrawText)
            continue;
        drawnOnTint = true;
        EXPECT_EQ(c.textColour, kColourBlack);
    }
    EXPECT_TRUE(drawnOnTint);
    EXPECT_EQ(dc.textColour(), 0x123456u);
    EXPECT_EQ(dc.LiveBrushes(), 0);
    EXPECT_TRUE(dc.misuse.empty());
    // Without a mark no tint is laid.
    SetMarkSpan(view, 0, 0);
    dc.ClearCalls();
    PaintTextView(view, true);
    for (const auto& c : dc.CallsOf(FakeSurface::CallKind::FillRect)) EXPECT_NE(c.colour, kColourMarkTint);
}

TEST_F(PaintFixture, LegacyModeDrawsEachRunWholeAndKeepsTheMode) {
    font.displayBase = kDisplayBaseLegacy;
    MakeView(0, 0, 300, 100);
    // Stored: alef, hiriq, bet (the point vanishes in a legacy font).
    ASSERT_EQ(Layout({{0x31, 0, {0x61, 0x15, 0x62}}}), 0);
    dc.SetBackMode(kBkOpaque);
    view->hitStart = view->lines[0].offset;
    view->hitEnd = static_cast<uint16_t>(view->hitStart + 1);
    dc.ClearCalls();
    EXPECT_EQ(PaintTextView(view, false), 0);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);  // the line, then the hit
    EXPECT_EQ(draws[0].units, (std::u16string{0xE0, 0xE1}));
    EXPECT_EQ(draws[0].format, kDtCentredRun);
    EXPECT_EQ(draws[0].rect.left, view->lines[0].x);
    EXPECT_EQ(draws[0].rect.right, view->lines[0].x + view->lines[0].width);
    EXPECT_EQ(draws[1].units, std::u16string(1, 0xE0));
    EXPECT_EQ(draws[1].textColour, kColourBlue);
    EXPECT_EQ(dc.backMode(), kBkOpaque);
}

// Each view paints in its own display mode: a second view over the same
// surface (as a printer view is) can mirror its lines while the first does not.
TEST_F(PaintFixture, EachViewPaintsInItsOwnDisplayMode) {
    font.displayBase = kDisplayBaseLegacy;
    MakeView(0, 0, 300, 100);
    ASSERT_EQ(Layout({{0x31, 0, {0x61, 0x62, 0x63}}}), 0);
    const Rect r{0, 0, 300, 100};
    TextView* mirrored = CreateTextView(&dc, &r, font, 0);
    ASSERT_NE(mirrored, nullptr);
    mirrored->reverse = true;
    // The same article: one record, its end and the zero tail.
    const size_t size = 2 + 3 + 1 + 1 + kArticleTailBytes;
    uint8_t* copy = static_cast<uint8_t*>(PlainAlloc(size));
    std::memcpy(copy, view->text, size);
    ASSERT_EQ(LayoutText(mirrored, copy, true), kLayoutDone);

    dc.ClearCalls();
    EXPECT_EQ(PaintTextView(view, false), 0);
    EXPECT_EQ(PaintTextView(mirrored, false), 0);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].units, (std::u16string{0xE0, 0xE1, 0xE2}));
    EXPECT_EQ(draws[1].units, (std::u16string{0xE2, 0xE1, 0xE0}));
    EXPECT_FALSE(view->reverse);
    DestroyTextView(mirrored, true);
}

}  // namespace
