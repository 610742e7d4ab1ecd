// Glyph-by-glyph drawing (cells, points, holam, ink placement) and the search
// highlight, on a FakeSurface.
#include <gtest/gtest.h>

#include "paint_test_support.h"

using paint_test::Codes;
using paint_test::Letter;
using paint_test::PaintFixture;
using Kind = FakeSurface::CallKind;

namespace {

constexpr char16_t kQamats = 0x05B8;
constexpr char16_t kHolam = 0x05B9;

bool IsPoint(char16_t u) {
    return u >= 0x05B0 && u <= 0x05BC;
}

// Where the pen of a zero-width unit lands when DrawTextW centres it.
int Pen(const Rect& r) {
    return (r.left + r.right) / 2;
}

// A letter by its cell; a point by its pen (left == right), since its
// rectangle only bounds the clipping.
struct Drawn {
    char16_t unit;
    int left, right;
    bool operator==(const Drawn& o) const { return unit == o.unit && left == o.left && right == o.right; }
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << "U+" << std::hex << int(d.unit) << std::dec << " [" << d.left << "," << d.right << ")";
}

class GlyphTest : public PaintFixture {
protected:
    void SetUp() override {
        PaintFixture::SetUp();
        dc.unitWidths[Letter('a')] = 12;  // alef
        dc.unitWidths[Letter('b')] = 14;  // bet
        dc.unitWidths[0x05DC] = 10;       // lamed
        dc.unitWidths[0x05DA] = 11;       // final kaf
        MakeView(0, 0, 300, 100);
        SelectStyle(view, 0x11);  // measures the table
    }

    std::vector<Drawn> Run(const std::vector<uint8_t>& codes, int left = 100, int right = 150) {
        dc.ClearCalls();
        DrawGlyphRun(view, codes.data(), static_cast<int>(codes.size()), Rect{left, 5, right, 25});
        std::vector<Drawn> out;
        for (const auto& c : Draws()) {
            EXPECT_EQ(c.format, kDtCentredRun);
            EXPECT_EQ(c.rect.top, 5);
            EXPECT_EQ(c.rect.bottom, 25);
            EXPECT_EQ(c.units.size(), 1u);
            if (IsPoint(c.units[0]))
                out.push_back(Drawn{c.units[0], Pen(c.rect), Pen(c.rect)});
            else
                out.push_back(Drawn{c.units[0], c.rect.left, c.rect.right});
        }
        return out;
    }
};

TEST_F(GlyphTest, PointIsCentredInTheCellOfTheLetterAfterIt) {
    // Stored (display order): alef, qamats, bet. Bet ends the box, the
    // qamats shares its cell, alef stands left of bet.
    EXPECT_EQ(Run({0x61, 0x16, 0x62}),
              (std::vector<Drawn>{{Letter('b'), 136, 150}, {kQamats, 143, 143}, {Letter('a'), 124, 136}}));
    EXPECT_EQ(dc.backMode(), kBkTransparent);
}

TEST_F(GlyphTest, HolamSitsAtTheLeftEdgeOfItsLetter) {
    // Code 31: the three pixels from bet's left edge.
    EXPECT_EQ(Run({0x1F, 0x62}), (std::vector<Drawn>{{Letter('b'), 136, 150}, {kHolam, 137, 137}}));
    // Holam with lamed (0x5A): the letter first, then holam centred on its left edge.
    EXPECT_EQ(Run({0x61, 0x5A}),
              (std::vector<Drawn>{{0x05DC, 140, 150}, {kHolam, 139, 139}, {Letter('a'), 128, 140}}));
}

TEST_F(GlyphTest, PointAndLetterPairShareOneCell) {
    // 0x10: qamats + final kaf, one code two units, point first.
    EXPECT_EQ(Run({0x10}), (std::vector<Drawn>{{kQamats, 144, 144}, {0x05DA, 139, 150}}));
}

TEST_F(GlyphTest, PointAtTheRunsEndStaysAtTheEnd) {
    // A hit can stop between a point and its letter: stored bet, qamats.
    EXPECT_EQ(Run({0x62, 0x16}), (std::vector<Drawn>{{kQamats, 150, 150}, {Letter('b'), 136, 150}}));
}

TEST_F(GlyphTest, CodesOutsideTheTableTakeNoRoom) {
    // 0xCC passes through unchanged with no width; nothing is measured here.
    EXPECT_EQ(Run({0x61, 0xCC}), (std::vector<Drawn>{{0x00CC, 150, 150}, {Letter('a'), 138, 150}}));
    EXPECT_EQ(dc.CountCalls(Kind::MeasureExtent), 0);
    dc.ClearCalls();
    DrawGlyphRun(view, nullptr, 0, Rect{0, 0, 10, 10});
    EXPECT_EQ(dc.CountCalls(Kind::DrawText), 0);
}

TEST_F(PaintFixture, PointInkIsCentredWhateverTheFaceDoesWithThePen) {
    // Face "Right": a point's ink lies 7 px right of the pen, 3 wide (as
    // DejaVu Sans draws sheva); face "Centred": ink centred on the pen.
    dc.abcFn = [](const FontSpec* fontSpec, char16_t unit) -> CharAbc {
        if (unit < 0x05B0 || unit > 0x05BC) return CharAbc{0, 10, 0};
        if (fontSpec && fontSpec->faceName[0] == u'R') return CharAbc{7, 3, -10};
        return CharAbc{-2, 4, -2};
    };
    dc.unitWidths[0x05B0] = 0;
    const uint8_t codes[] = {0x1B, 0x62};  // sheva under bet
    for (const char16_t* face : {u"Right", u"Centred"}) {
        if (view) DestroyTextView(view, true);
        FontRecord f = font;
        for (int i = 0; i < 32; ++i) {
            f.faceName[i] = face[i];
            if (!face[i]) break;
        }
        Rect area{0, 0, 300, 100};
        view = CreateTextView(&dc, &area, f, 0);
        FontHandle old = SelectStyle(view, 0x11);
        dc.ClearCalls();
        // The view ends at 300: the run's last cell touches its right edge.
        DrawGlyphRun(view, codes, 2, Rect{250, 0, 300, 20});
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 2u);
        // Drawn centred, the pen lands in the middle of the rectangle and
        // the ink centre at pen + A + B / 2; the cell's middle is 295.
        const Rect& r = draws[1].rect;
        const bool right = face[0] == u'R';
        EXPECT_EQ(Pen(r), right ? 287 : 295);
        const double inkCentre = Pen(r) + (right ? 7 + 1.5 : -2 + 2);
        EXPECT_NEAR(inkCentre, 295.0, 1.0);
        // Not clipped to bet's 10 px cell, but never beyond the view.
        EXPECT_GE(r.right - r.left, 10);
        EXPECT_LE(r.right, 300);
        EXPECT_EQ(draws[0].rect.left, 290);  // the letter keeps its own cell
        EXPECT_EQ(draws[0].rect.right, 300);
        // Measured once per font, not per run.
        DrawGlyphRun(view, codes, 2, Rect{100, 0, 150, 20});
        EXPECT_EQ(dc.CountCalls(Kind::GetCharAbc), 13);
        dc.SelectFontHandle(old);
    }
}

class HighlightTest : public PaintFixture {
protected:
    // One display-order line "abcdefgh" at x = 20 (offset 2), 20 px high at y = 40.
    void MakeLine() {
        MakeView(0, 40, 200, 100);
        std::vector<uint8_t> text = {0x31, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0, 0, 0, 0, 0};
        SetLines(text, {LineEntry{2, 8, 20, 0, 80, 20, 0x31}}, 0);
    }

    std::vector<FakeSurface::Call> YellowFills() const {
        std::vector<FakeSurface::Call> out;
        for (const auto& c : dc.CallsOf(Kind::FillRect))
            if (c.colour == kColourYellow) out.push_back(c);
        return out;
    }

    std::u16string BlueUnits() const {
        std::u16string s;
        for (const auto& c : Draws())
            if (c.textColour == kColourBlue) s += c.units;
        return s;
    }
};

TEST_F(HighlightTest, MiddleOfALineHighlightsExactlyTheHitCodes) {
    MakeLine();
    view->hitStart = 2 + 3;  // d, e, f
    view->hitEnd = 2 + 6;
    EXPECT_EQ(PaintTextView(view, false), 0);
    auto fills = YellowFills();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.left, 50);
    EXPECT_EQ(fills[0].rect.right, 80);
    EXPECT_EQ(fills[0].rect.top, 39);
    EXPECT_EQ(fills[0].rect.bottom, 61);
    EXPECT_EQ(BlueUnits(), (std::u16string{Letter('f'), Letter('e'), Letter('d')}));
    for (const auto& c : Draws())
        if (c.textColour == kColourBlue) {
            EXPECT_GE(c.rect.left, 50);
            EXPECT_LE(c.rect.right, 80);
        }
    EXPECT_EQ(dc.LiveBrushes(), 0);
}

struct HitCase {
    uint16_t start, end;
    int fillLeft, fillRight;  // 0, 0: nothing highlighted
};

class HitRangeTest : public HighlightTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitRangeTest, HighlightCoversOnlyThePartInTheLine) {
    MakeLine();
    view->hitStart = GetParam().start;
    view->hitEnd = GetParam().end;
    EXPECT_EQ(PaintHighlight(view), 0);
    auto fills = YellowFills();
    if (GetParam().fillRight == 0) {
        EXPECT_TRUE(fills.empty());
        return;
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.left, GetParam().fillLeft);
    EXPECT_EQ(fills[0].rect.right, GetParam().fillRight);
}

INSTANTIATE_TEST_SUITE_P(Ranges, HitRangeTest,
                         ::testing::Values(HitCase{0, 4, 20, 40},    // starts before the line
                                           HitCase{8, 30, 80, 100},  // runs past its end
                                           HitCase{2, 10, 20, 100},  // the whole line
                                           HitCase{10, 12, 0, 0},    // starts at its end
                                           HitCase{0, 2, 0, 0},      // ends at its start
                                           HitCase{20, 25, 0, 0}));  // another line's

TEST_F(PaintFixture, DisplayOrderLabelIsHighlightedWholeWhenTheLineIsHit) {
    MakeView(0, 0, 200, 100);
    // Stored "abc de": the label is "de", the last stored word. tmMaxCharWidth
    // 20 and level 1 make a 20 px column.
    ASSERT_EQ(Layout({{0xB1, 0x40, Codes("abc de")}}), 0);
    const LineEntry& line = view->lines[0];
    ASSERT_EQ(line.labelWidth, 20);
    ASSERT_EQ(line.count, 3);
    ASSERT_EQ(line.x, 150);
    view->hitStart = static_cast<uint16_t>(line.offset + 1);  // "b" only
    view->hitEnd = static_cast<uint16_t>(line.offset + 2);
    EXPECT_EQ(PaintTextView(view, false), 0);

    std::vector<std::pair<int, int>> fills;
    for (const auto& c : dc.CallsOf(Kind::FillRect))
        if (c.colour == kColourYellow) fills.emplace_back(c.rect.left, c.rect.right);
    EXPECT_EQ(fills, (std::vector<std::pair<int, int>>{{180, 200}, {160, 170}}));
    std::u16string blue;
    for (const auto& c : Draws())
        if (c.textColour == kColourBlue) blue += c.units;
    EXPECT_EQ(blue, (std::u16string{Letter('e'), Letter('d'), Letter('b')}));
    EXPECT_TRUE(dc.misuse.empty());
    EXPECT_EQ(dc.LiveBrushes(), 0);
}

TEST_F(HighlightTest, BrushFailureStillDrawsTheHitInBlue) {
    MakeLine();
    dc.failSolidBrush = true;
    view->hitStart = 3;
    view->hitEnd = 5;
    EXPECT_EQ(PaintHighlight(view), 0);
    EXPECT_TRUE(YellowFills().empty());
    EXPECT_EQ(BlueUnits(), (std::u16string{Letter('c'), Letter('b')}));
    EXPECT_EQ(dc.textColour(), kColourBlack);
}

TEST_F(PaintFixture, DrawUnitsColouredPutsColoursAndModeBack) {
    MakeView(0, 0, 100, 100);
    dc.SetBackMode(kBkTransparent);
    dc.SetTextColour(0x111111);
    dc.SetBackColour(0x222222);
    dc.ClearCalls();
    const uint8_t codes[] = {0x61, 0x62, 0};
    DrawUnitsColoured(&dc, DisplayMode{kDisplayBaseUnicode, false}, codes, 2, 5, 6, 30, 20, kColourRed, kColourYellow);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].units, (std::u16string{Letter('a'), Letter('b')}));
    EXPECT_EQ(draws[0].textColour, kColourRed);
    EXPECT_EQ(draws[0].backColour, kColourYellow);
    EXPECT_EQ(draws[0].backMode, kBkOpaque);
    EXPECT_EQ(draws[0].rect.left, 5);
    EXPECT_EQ(draws[0].rect.bottom, 26);
    EXPECT_EQ(dc.textColour(), 0x111111u);
    EXPECT_EQ(dc.backColour(), 0x222222u);
    EXPECT_EQ(dc.backMode(), kBkTransparent);
    // A count running past the terminator draws only what is there.
    dc.ClearCalls();
    DrawUnits(&dc, DisplayMode{kDisplayBaseUnicode, false}, codes, 40, 0, 0, 10, 10);
    EXPECT_EQ(Draws().at(0).units.size(), 2u);
}

}  // namespace
