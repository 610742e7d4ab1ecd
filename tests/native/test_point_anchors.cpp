// Points on the font's anchors and glyphs put down by index, on a
// FakeSurface whose shaping the test chooses: which pairs take the font's
// placement and which keep the plain one, the decompositions shaped, where
// the glyphs go and when they share one call. The real engine against
// HarfBuzz: tests/win32/test_point_anchors.cpp.
#include <gtest/gtest.h>

#include "paint_test_support.h"

using paint_test::PaintFixture;
using Kind = FakeSurface::CallKind;

namespace {

constexpr char16_t kSheva = 0x05B0;
constexpr char16_t kResh = 0x05E8;
constexpr uint8_t kReshCode = 0x79;
constexpr uint8_t kShevaCode = 0x1B;

ShapedGlyph Mark(uint16_t glyph, int32_t x64, bool positioned = true) {
    return ShapedGlyph{glyph, x64, 0, 0, -1, 2, positioned};
}
ShapedGlyph Letter(uint16_t glyph, int32_t advance, int32_t x64 = 0) {
    return ShapedGlyph{glyph, x64, 0, advance, 0, advance, false};
}

class AnchorTest : public PaintFixture {
protected:
    void SetUp() override {
        PaintFixture::SetUp();
        dc.placesGlyphs = true;
        dc.unitWidths[kResh] = 10;
        dc.unitWidths[0x05D1] = 12;  // bet
        dc.unitWidths[0xFB31] = 12;  // bet with dagesh
        // Points have no advance; their ink is 4 px wide, centred on the pen.
        dc.abcFn = [this](const FontSpec*, char16_t unit) -> CharAbc {
            if (unit >= 0x05B0 && unit <= 0x05BC) return CharAbc{-2, 4, -2};
            const int w = dc.UnitWidth(nullptr, unit);
            return CharAbc{0, static_cast<uint32_t>(w), 0};
        };
        dc.shapeFn = [this](const FontSpec*, const char16_t* units, int n, ShapedGlyph* out, int) {
            shaped.emplace_back(units, units + n);
            for (size_t i = 0; i < next.size(); ++i) out[i] = next[i];
            return static_cast<int>(next.size());
        };
        MakeView(0, 0, 300, 100);
        SelectStyle(view, 0x11);
    }

    PointInk* Ink() { return &view->fontCache->ink; }

    const ClusterPlacement* Place(uint8_t letter, uint8_t point) {
        if (Ink()->font != view->fontCache->font) MeasurePointInk(&dc, view->fontCache->font, Ink());
        return PlaceCluster(&dc, Ink(), letter, point, view->widths->width[letter - 16]);
    }

    std::vector<FakeSurface::Call> GlyphCalls() const { return dc.CallsOf(Kind::DrawGlyphs); }

    std::vector<ShapedGlyph> next;       // what the engine gives next
    std::vector<std::u16string> shaped;  // what it was asked
};

TEST(ClusterUnitsTest, LettersAreShapedFromTheirCanonicalDecomposition) {
    struct Case {
        uint8_t letter, point;
        std::u16string units;
    } cases[] = {
        {0x45, 0, u"\u05D1\u05BC"},                 // bet with dagesh
        {0x43, 0, u"\u05E9\u05C1\u05BC"},           // shin with dagesh and shin dot: the dot first
        {0x43, 0x1F, u"\u05E9\u05C1\u05BC\u05B9"},  // ... then a holam
        {0x42, 0x16, u"\u05E9\u05C2\u05B8"},        // shin with sin dot, qamats
        {0x58, kShevaCode, u"\u05D5\u05B9\u05B0"},  // vav with holam, sheva
        {0x14, 0, u"\u05E8\u05BC"},                 // resh with dagesh
        {0x10, 0, u"\u05DA\u05B8"},                 // final kaf and its own qamats
        {0x59, 0x15, u"\u05DC\u05BC\u05B9\u05B4"},  // lamed with dagesh, its holam, hiriq
        {0x61, 0x1F, u"\u05D0\u05B9"},              // alef, holam
        {0x61, 0, u"\u05D0"},
    };
    for (const Case& c : cases) {
        char16_t units[8];
        const int n = ClusterUnits(c.letter, c.point, units);
        EXPECT_EQ(std::u16string(units, units + n), c.units) << int(c.letter);
    }
    char16_t units[8];
    EXPECT_EQ(ClusterUnits(0x20, 0, units), 0);     // a space carries nothing
    EXPECT_EQ(ClusterUnits(0x61, 0x62, units), 0);  // a letter is no point
    EXPECT_EQ(ClusterLetterSlot(0x7B), kClusterLetterCount - 1);
    EXPECT_EQ(ClusterPointSlot(0x1F), kClusterPointSlots - 1);
}

TEST_F(AnchorTest, WhatTheShapingGivesDecidesThePlacement) {
    struct Case {
        const char* what;
        std::vector<ShapedGlyph> glyphs;
        ClusterKind kind;
    } cases[] = {
        {"a mark the font moved, on the letter's own glyph",
         {Mark(7, 6 * 64 + 40), Letter(kResh, 10)},
         ClusterKind::Marks},
        {"a mark the font did not move", {Mark(7, 0, false), Letter(kResh, 10)}, ClusterKind::Plain},
        {"a letter of another advance: centred in the cell",
         {Mark(7, 64), Letter(kResh, 12)},
         ClusterKind::Glyphs},
        {"a letter of an absurd advance", {Mark(7, 64), Letter(kResh, 21)}, ClusterKind::Plain},
        {"a letter moved off its pen", {Mark(7, 64), Letter(kResh, 10, 64)}, ClusterKind::Plain},
        {"two letters", {Letter(kResh, 5), Letter(kResh, 5)}, ClusterKind::Plain},
        {"one composed glyph of the advance", {Letter(900, 10)}, ClusterKind::Glyphs},
        {"the letter's own glyph alone", {Letter(kResh, 10)}, ClusterKind::Plain},
        {"a mark on another glyph of the letter", {Mark(7, 64), Letter(901, 10)}, ClusterKind::Glyphs},
        {"nothing", {}, ClusterKind::Plain},
        {"too many glyphs",
         {Mark(1, 64), Mark(2, 64), Mark(3, 64), Mark(4, 64), Letter(kResh, 10)},
         ClusterKind::Plain},
    };
    for (const Case& c : cases) {
        next = c.glyphs;
        MeasurePointInk(&dc, view->fontCache->font, Ink());  // forget what was placed
        const ClusterPlacement* p = Place(kReshCode, kShevaCode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, c.kind) << c.what;
    }
    // The marks' offsets in whole pixels, the letter left out when it is its own glyph.
    next = {Mark(7, 6 * 64 + 40), Letter(kResh, 10)};
    MeasurePointInk(&dc, view->fontCache->font, Ink());
    const ClusterPlacement* p = Place(kReshCode, kShevaCode);
    ASSERT_EQ(p->count, 1);
    EXPECT_EQ(p->glyphs[0].glyph, 7);
    EXPECT_EQ(p->glyphs[0].x, 7);
    EXPECT_EQ(shaped.back(), (std::u16string{kResh, kSheva}));
    // A cluster 2 px narrower than the cell is centred in it.
    next = {Mark(7, 64), Letter(kResh, 8)};
    MeasurePointInk(&dc, view->fontCache->font, Ink());
    p = Place(kReshCode, kShevaCode);
    ASSERT_EQ(p->count, 2);
    EXPECT_EQ(p->glyphs[0].x, 2);
    EXPECT_EQ(p->glyphs[1].x, 1);
}

TEST_F(AnchorTest, EachPairIsShapedOncePerFont) {
    next = {Mark(7, 64), Letter(kResh, 10)};
    Place(kReshCode, kShevaCode);
    Place(kReshCode, kShevaCode);
    EXPECT_EQ(dc.CountCalls(Kind::Shape), 1);
    // A bare letter has nothing to place and is never shaped.
    EXPECT_EQ(Place(kReshCode, 0)->kind, ClusterKind::Plain);
    EXPECT_EQ(dc.CountCalls(Kind::Shape), 1);
    // A new font measures again.
    FontRecord bigger = font;
    bigger.size = 14;
    ASSERT_EQ(SetTextViewFont(view, bigger), 1);  // no text: nothing painted
    SelectStyle(view, 0x11);
    dc.ClearCalls();
    DrawGlyphRun(view, std::vector<uint8_t>{kShevaCode, kReshCode}.data(), 2, Rect{100, 0, 150, 20});
    EXPECT_EQ(dc.CountCalls(Kind::Shape), 1);
}

TEST_F(AnchorTest, TheMarkGoesOnItsAnchorAndTheLetterStays) {
    next = {Mark(7, 3 * 64), Letter(kResh, 10)};
    dc.ClearCalls();
    // Stored: sheva, resh; the box ends at 150, so resh's cell is 140..150.
    DrawGlyphRun(view, std::vector<uint8_t>{kShevaCode, kReshCode}.data(), 2, Rect{100, 5, 150, 25});
    EXPECT_EQ(dc.CountCalls(Kind::DrawText), 0);
    const auto calls = GlyphCalls();
    ASSERT_EQ(calls.size(), 1u);  // one call for the run
    // The mark twice over on one spot, as dark as the letter.
    EXPECT_EQ(calls[0].glyphs, (std::vector<uint16_t>{kResh, 7, 7}));
    EXPECT_EQ(calls[0].x, (std::vector<int>{140, 143, 143}));
    // DrawTextW's line in a 20 px box for a 20 px font: its top.
    EXPECT_EQ(calls[0].y, 5);
    EXPECT_EQ(calls[0].rect.top, 5);
    EXPECT_EQ(calls[0].rect.bottom, 25);
}

TEST_F(AnchorTest, TwoPointsOnALetterKeepThePlainPlacement) {
    next = {Mark(7, 3 * 64), Letter(kResh, 10)};
    dc.ClearCalls();
    DrawGlyphRun(view, std::vector<uint8_t>{0x16, kShevaCode, kReshCode}.data(), 3, Rect{100, 5, 150, 25});
    EXPECT_EQ(dc.CountCalls(Kind::Shape), 0);
    const auto calls = GlyphCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Resh at its pen, both points centred in its cell (the pen of a
    // zero-width unit centred in 140..150).
    EXPECT_EQ(calls[0].glyphs, (std::vector<uint16_t>{kResh, kSheva, kSheva, 0x05B8, 0x05B8}));
    EXPECT_EQ(calls[0].x, (std::vector<int>{140, 145, 145, 145, 145}));
}

// By glyph each unit lands where DrawTextW centres it; glyphs whose ink
// leaves their own rectangle, and units the font has no glyph for, are not
// put in the shared call, and the drawing order stays.
TEST_F(AnchorTest, GlyphsShareACallOnlyWhereNothingWouldBeClipped) {
    dc.shapeFn = nullptr;
    auto abc = dc.abcFn;
    dc.abcFn = [abc](const FontSpec* f, char16_t unit) -> CharAbc {
        if (unit == 0x05D1) return CharAbc{-3, 14, 1};  // bet's ink starts left of its cell
        return abc(f, unit);
    };
    dc.glyphFn = [](const FontSpec*, char16_t unit) { return unit == 0x05D2 ? -1 : int(unit); };
    MeasurePointInk(&dc, view->fontCache->font, Ink());
    dc.ClearCalls();
    // Stored: alef, bet, gimel, resh (drawn right to left: resh first).
    DrawGlyphRun(view, std::vector<uint8_t>{0x61, 0x62, 0x63, kReshCode}.data(), 4, Rect{100, 5, 150, 25});
    std::vector<std::string> order;
    for (const auto& c : dc.calls) {
        if (c.kind == Kind::DrawGlyphs) {
            std::string s = "glyphs";
            for (size_t i = 0; i < c.glyphs.size(); ++i)
                s += " " + std::to_string(c.glyphs[i]) + "@" + std::to_string(c.x[i]);
            s += " clip " + std::to_string(c.rect.left) + ".." + std::to_string(c.rect.right);
            order.push_back(s);
        } else if (c.kind == Kind::DrawText) {
            order.push_back("text " + std::to_string(int(c.units[0])) + " " + std::to_string(c.rect.left) +
                            ".." + std::to_string(c.rect.right));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "glyphs 1512@140 clip 0..300",    // resh, cell 140..150
                         "text 1490 130..140",             // gimel: no glyph, DrawTextW
                         "glyphs 1489@118 clip 118..130",  // bet alone, clipped to its cell
                         "glyphs 1488@108 clip 0..300",    // alef
                     }));
}

// Any stored codes with any shaping the engine could give: every run is
// drawn and nothing is read or written out of bounds (the sanitizer run).
TEST_F(AnchorTest, ArbitraryCodesAndShapingsAreDrawnSafely) {
    uint32_t seed = 7;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    dc.recording = false;
    dc.shapeFn = [&rnd](const FontSpec*, const char16_t*, int, ShapedGlyph* out, int max) {
        const int count = static_cast<int>(rnd(static_cast<uint32_t>(max) + 1));
        for (int i = 0; i < count; ++i)
            out[i] = ShapedGlyph{static_cast<uint16_t>(rnd(65536)),
                                 static_cast<int32_t>(rnd(1 << 20)) - (1 << 19),
                                 static_cast<int32_t>(rnd(4096)) - 2048,
                                 static_cast<int32_t>(rnd(16)) - 3,
                                 -static_cast<int32_t>(rnd(100)),
                                 static_cast<int32_t>(rnd(100)),
                                 rnd(2) == 1};
        return count;
    };
    std::vector<uint8_t> codes(64);
    for (int run = 0; run < 400; ++run) {
        for (uint8_t& c : codes) c = static_cast<uint8_t>(rnd(3) ? 0x10 + rnd(0x70) : rnd(256));
        MeasurePointInk(&dc, view->fontCache->font, Ink());
        DrawGlyphRun(view, codes.data(), static_cast<int>(codes.size()), Rect{10, 5, 290, 25});
        DrawGlyphRun(view, codes.data() + run % 7, 1 + run % 9, Rect{-20, 5, 40, 25});
    }
    EXPECT_TRUE(dc.misuse.empty());
}

}  // namespace
