// Text view object, font cache and the two measuring operations.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout_test_support.h"
#include "store/char_code.h"

using layout_test::TextViewTest;
using Kind = FakeSurface::CallKind;

// The quotient is rounded to the nearest whole number: 20 * 96 / 72 is 26.67 and gives 27, while
// -10.5 gives -11. A zero divisor and a result too big for 32 bits both give -1, which 1 * 1 / -2
// also gives, so -1 alone does not prove an error. The last case passes through 2 to the power 40,
// so the product needs more than 32 bits.
TEST(PortableMulDiv, RoundsHalvesAwayFromZeroAndRejectsBadDivisors) {
    struct Case {
        int32_t a, b, c, expected;
    } cases[] = {
        {20, 96, 72, 27}, {14, 96, 72, 19}, {8, 96, 72, 11},        {12, 96, 72, 16},
        {7, 3, 2, 11},    {-7, 3, 2, -11},  {7, -3, 2, -11},        {7, 3, -2, -11},
        {1, 1, -2, -1},   {5, 1, 0, -1},    {0x7FFFFFFF, 2, 1, -1}, {1 << 20, 1 << 20, 1 << 20, 1 << 20},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PortableMulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

TEST_F(TextViewTest, CreateCopiesRectangleAndFontAndAllocatesLines) {
    Rect r{5, 7, 105, 57};
    view = CreateTextView(&dc, &r, font, 100);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->dc, &dc);
    EXPECT_EQ(view->left, 5);
    EXPECT_EQ(view->top, 7);
    // The rectangle is given by its edges and kept as a size: 105 - 5 is 100 and 57 - 7 is 50.
    EXPECT_EQ(view->width, 100);
    EXPECT_EQ(view->height, 50);
    EXPECT_EQ(std::u16string(view->font.faceName), u"Test Face");
    EXPECT_EQ(view->font.size, 12);
    EXPECT_EQ(view->capacity, 100);
    ASSERT_NE(view->lines, nullptr);
    EXPECT_EQ(view->lines[0].flags, 0);
    EXPECT_EQ(view->text, nullptr);
    EXPECT_EQ(view->fontCache, nullptr);
    EXPECT_EQ(view->firstRow, 0);

    // Without a rectangle the size is zero, and a capacity of 0 allocates no line array, so lines
    // may be null in a valid view.
    TextView* bare = CreateTextView(&dc, nullptr, font, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->width, 0);
    EXPECT_EQ(bare->lines, nullptr);
    EXPECT_EQ(bare->capacity, 0);
    DestroyTextView(bare, true);

    EXPECT_EQ(CreateTextView(nullptr, &r, font, 100), nullptr);
}

TEST_F(TextViewTest, CreateSurvivesAllocationFailures) {
    Rect r{0, 0, 100, 100};
    SetAllocFailAfter(1);  // the record
    EXPECT_EQ(CreateTextView(&dc, &r, font, 100), nullptr);
    // Losing the line array does not lose the view. Capacity drops to 0 with it, so the two stay
    // in step and no code that trusts capacity indexes a null array.
    SetAllocFailAfter(2);  // the line array
    view = CreateTextView(&dc, &r, font, 100);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lines, nullptr);
    EXPECT_EQ(view->capacity, 0);
}

TEST_F(TextViewTest, DestroyReleasesEveryFontAndKeepsTheRecordWhenAsked) {
    MakeView(0, 0, 100, 100, 100);
    // The font that was selected before the first style is kept, because it has to go back before
    // the view's fonts are released.
    FontHandle old = SelectStyle(view, 0x01);
    SelectStyle(view, 0xDC);
    SelectStyle(view, 0x1000);
    // A font must not be deleted while it is selected; without this line the destroy below would
    // release the one in use.
    dc.SelectFontHandle(old);
    EXPECT_EQ(dc.LiveFonts(), 3);
    // The view takes over this block, and destroying the view frees it.
    view->text = layout_test::Owned(std::vector<uint8_t>{0xD1, 0, 'a', 0, 0, 0, 0, 0});
    // With false the contents go but the record stays readable, so the null pointers can be
    // checked below.
    DestroyTextView(view, false);
    EXPECT_EQ(dc.LiveFonts(), 0);
    EXPECT_EQ(view->text, nullptr);
    EXPECT_EQ(view->lines, nullptr);
    EXPECT_EQ(view->fontCache, nullptr);
    EXPECT_TRUE(dc.misuse.empty());
    // The second call meets a record that is already empty and must release nothing twice.
    DestroyTextView(view, true);
    view = nullptr;
    DestroyTextView(nullptr, true);
}

// Point sizes from the StyleFlags table, at 96 dpi: -MulDiv(points, 96, 72).
TEST_F(TextViewTest, StyleFontsTakeTheirSizeAndWeightFromTheKey) {
    // The size field shifts the table's points: with 0x04, size 0 gives 20 pt and size 9 gives 11
    // pt, which is 14.67 pixels, rounded to 15 and negated. Bit 0x08 brings weight 700.
    struct Case {
        int32_t size;
        uint32_t flags;
        int32_t height;
        int32_t weight;
    } cases[] = {
        {0, 0x04, -27, 400},                          // 20 pt
        {0, 0x02, -19, 400},                          // 14 pt
        {0, 0x1000, -11, 400},                        // 8 pt
        {0, 0x01, 0, 400},                            // the face's default
        {0, 0x1006, -27, 400},                        // large wins over small and 8 pt
        {0, 0x1008, -11, 700},                        // 8 pt bold
        {0, 0x1002, -19, 400}, {9, 0x04, -15, 400},   // 11 pt
        {13, 0x02, -12, 400},                         // 9 pt
        {12, 0x19, -16, 700},  {12, 0xDC, -20, 700},  // 15 pt
    };
    for (const Case& k : cases) {
        // A new surface for each case makes fonts[0] the font that this case created.
        FakeSurface surface;
        FontRecord f = font;
        f.size = k.size;
        Rect r{0, 0, 100, 100};
        TextView* v = CreateTextView(&surface, &r, f, 0);
        FontHandle old = SelectStyle(v, k.flags);
        ASSERT_EQ(surface.fonts.size(), 1u) << std::hex << k.flags;
        const FontSpec& fontSpec = surface.fonts[0].fontSpec;
        EXPECT_EQ(fontSpec.height, k.height) << "size " << k.size << " flags " << std::hex << k.flags;
        EXPECT_EQ(fontSpec.weight, k.weight) << std::hex << k.flags;
        EXPECT_FALSE(fontSpec.underline);
        EXPECT_EQ(std::u16string(fontSpec.faceName), u"Test Face");
        // The key keeps just the bits that shape the font: 0xDC becomes 0x1C.
        EXPECT_EQ(v->fontCache->key, k.flags & 0x101F);
        surface.SelectFontHandle(old);
        DestroyTextView(v, true);
    }
}

TEST_F(TextViewTest, FontsAreCachedByKeyAndMeasuredOnce) {
    MakeView(0, 0, 100, 100);
    FontHandle stock = dc.CurrentFont();
    FontHandle first = SelectStyle(view, 0x1000);
    // SelectStyle returns the font that was selected before it, which is what a caller needs to
    // put back.
    EXPECT_EQ(first, stock);
    FontHandle eight = dc.CurrentFont();
    // A new font is measured with one call for each entry of the width table, so this count shows
    // how many tables were filled.
    EXPECT_EQ(dc.CountCalls(Kind::MeasureExtent), kGlyphWidthCount);
    // 0x300 and 0x0E0 are not part of the key.
    EXPECT_EQ(SelectStyle(view, 0x1300), eight);
    // 0x1300 and 0x10E0 both mask to 0x1000, so they find the first entry again.
    EXPECT_EQ(SelectStyle(view, 0x10E0), eight);
    EXPECT_EQ(dc.fonts.size(), 1u);
    EXPECT_EQ(dc.CountCalls(Kind::MeasureExtent), kGlyphWidthCount);
    // A different key is a new entry at the head of the cache.
    SelectStyle(view, 0x0010);
    EXPECT_EQ(dc.fonts.size(), 2u);
    EXPECT_EQ(view->fontCache->key, 0x10u);
    EXPECT_EQ(view->fontCache->next->key, 0x1000u);
    EXPECT_EQ(view->widths, &view->fontCache->widths);
    // Back to the first: its table again, nothing re-measured.
    SelectStyle(view, 0x1000);
    // A hit does not move the entry to the head: 0x1000 stays second, and widths points into it
    // there.
    EXPECT_EQ(view->widths, &view->fontCache->next->widths);
    EXPECT_EQ(dc.CountCalls(Kind::MeasureExtent), 2 * kGlyphWidthCount);
    // A table marked unmeasured is measured on its next selection.
    view->fontCache->widths.width[1] = kUnmeasured1;
    // The head entry, key 0x10, is the one just marked, so this selection finds its font but has
    // to fill the table again.
    SelectStyle(view, 0x0010);
    EXPECT_EQ(dc.CountCalls(Kind::MeasureExtent), 3 * kGlyphWidthCount);
    dc.SelectFontHandle(stock);
    EXPECT_EQ(SelectStyle(nullptr, 1), nullptr);
}

TEST_F(TextViewTest, SelectingWithColourBitsSetsBlueOnlyForLargeBold) {
    struct Case {
        // Blue needs both 0x04 and 0x08. 0xDC holds both, 0x59 lacks 0x04 and 0x04 alone lacks
        // 0x08, so those two turn black. Without 0x100 or 0x200 the colour is not set at all.
        uint32_t flags;
        bool setsColour;
        Colour colour;
    } cases[] = {
        {0xDC | 0x100, true, kColourBlue},
        {0x59 | 0x100, true, kColourBlack},
        {0x0C | 0x200, true, kColourBlue},
        {0x04 | 0x100, true, kColourBlack},
        {0x59, false, 0},
        {0xDC, false, 0},
    };
    for (const Case& k : cases) {
        MakeView(0, 0, 100, 100);
        // A colour that no style sets, so a colour left alone can be told from one set to black.
        dc.SetTextColour(0x123456);
        dc.ClearCalls();
        FontHandle old = SelectStyle(view, k.flags);
        EXPECT_EQ(dc.CountCalls(Kind::SetTextColour), k.setsColour ? 1 : 0) << std::hex << k.flags;
        EXPECT_EQ(dc.GetTextColour(), k.setsColour ? k.colour : 0x123456u) << std::hex << k.flags;
        dc.SelectFontHandle(old);
    }
}

TEST_F(TextViewTest, AFontThatCannotBeMadeSelectsNothingAndIsRetried) {
    MakeView(0, 0, 100, 100);
    FontHandle stock = dc.CurrentFont();
    SelectStyle(view, 0x01);
    // Kept to show that a failed selection leaves widths on the table that matches the font still
    // in use.
    GlyphWidths* plainTable = view->widths;
    FontHandle plain = dc.CurrentFont();

    dc.failAllFonts = true;
    FontHandle back = SelectStyle(view, 0x08);
    EXPECT_EQ(back, plain);  // putting it back changes nothing
    EXPECT_EQ(dc.CurrentFont(), plain);
    EXPECT_EQ(view->widths, plainTable);
    EXPECT_EQ(SelectStyle(view, 0x08), plain);  // retried, still nothing
    int entries = 0;
    // The two entries are the one for 0x01 and the one for 0x08 that has no font yet.
    for (FontCacheEntry* e = view->fontCache; e; e = e->next) ++entries;
    EXPECT_EQ(entries, 2);  // the empty entry is reused, not stacked up

    dc.failAllFonts = false;
    // Once fonts can be made again the same entry gets its font, and the return value is still the
    // font selected before.
    EXPECT_EQ(SelectStyle(view, 0x08), plain);
    EXPECT_NE(dc.CurrentFont(), plain);
    EXPECT_NE(view->widths, plainTable);
    dc.SelectFontHandle(stock);

    // No memory for the entry: nothing selected either.
    SetAllocFailAfter(1);
    // 0x02 is a new key, so it needs a new entry, and that is the allocation that fails.
    EXPECT_EQ(SelectStyle(view, 0x02), stock);
    EXPECT_EQ(dc.CurrentFont(), stock);
    EXPECT_TRUE(dc.misuse.empty());
}

TEST_F(TextViewTest, GlyphWidthsMeasureOneUnitPerCodeForTheMode) {
    // Units that are not listed measure 10, as code 0x7F does below.
    dc.unitWidths = {{0x05DA, 7},   // final kaf, the letter of codes 0x10, 0x12
                     {0x05B8, 3},   // qamats: a point, zeroed in the table
                     {0xFB3C, 9},   // lamed with dagesh (0x4F, 0x59)
                     {0x05D0, 11},  // alef (0x61)
                     {0x00E0, 12},  // alef in a legacy font
                     {0x007C, 4}};
    MakeView(0, 0, 100, 100);
    FontHandle old = SelectStyle(view, 0x01);
    const uint16_t* w = view->widths->width;
    // The table starts at code 16, hence the subtraction. One unit stands for each code: 0x10 and
    // 0x12 take the width of their letter alone.
    EXPECT_EQ(w[0x10 - 16], 7);
    EXPECT_EQ(w[0x12 - 16], 7);
    EXPECT_EQ(w[0x59 - 16], 9);
    EXPECT_EQ(w[0x61 - 16], 11);
    EXPECT_EQ(w[0x7C - 16], 4);
    EXPECT_EQ(w[0x7F - 16], 10);
    // Codes 21 to 31 are points and add no width, so the 3 listed for 0x05B8 must not show up
    // here.
    for (int c = 21; c <= 31; ++c) EXPECT_EQ(w[c - 16], 0) << c;
    dc.SelectFontHandle(old);

    view->font.displayBase = kDisplayBaseLegacy;  // read at measuring time
    // The display base is not part of the cache key, so without this mark the old widths would be
    // used again. The entry is the same one, so w still points at its table.
    view->fontCache->widths.width[0] = kUnmeasured0;
    old = SelectStyle(view, 0x01);
    EXPECT_EQ(w[0x61 - 16], 12);
    EXPECT_EQ(w[0x10 - 16], 10);  // 0xEA
    EXPECT_EQ(w[0x16 - 16], 0);
    dc.SelectFontHandle(old);

    // A failing measure gives 0, not garbage.
    dc.failMeasure = true;
    // Marked once more, or the 12 from the last measuring would be found and the failure never
    // met.
    view->fontCache->widths.width[0] = kUnmeasured0;
    old = SelectStyle(view, 0x01);
    EXPECT_EQ(w[0x61 - 16], 0);
    dc.SelectFontHandle(old);
}

namespace {

constexpr DisplayMode kUnicode{kDisplayBaseUnicode, false};
GlyphWidths TenEverywhere() {
    GlyphWidths t;
    for (int i = 0; i < kGlyphWidthCount; ++i) t.width[i] = 10;
    // Points stay at zero, as in a measured table, so sums over this one treat them alike.
    for (int c = 21; c <= 31; ++c) t.width[c - 16] = 0;
    return t;
}
}  // namespace

// Both numbers go in as limits and come back as results: width brings the room and leaves with the
// pixels used, count brings the most codes and leaves with those taken. With room for 25, 'a', a
// point and 'b' use 20; 'c' would make 30 and is left out.
TEST(SumGlyphWidths, CountsCodesThatFitAndTakesZeroWidthCodes) {
    const GlyphWidths table = TenEverywhere();
    struct Case {
        std::string codes;
        int32_t allowance, most, count, width;
    } cases[] = {
        {"a\x15"
         "bc",
         25, 100, 3, 20},      // letter, point, letter, letter
        {"abc", 25, 0, 0, 0},  // no codes allowed
        {"ab\x15\x16"
         "c",
         20, 100, 4, 20},                // a full line still takes the points after it
        {"abc", 30, 100, 3, 30},         // exactly full
        {"abc", 100, 2, 2, 20},          // code allowance
        {"a\x01\x7F", 100, 100, 3, 20},  // below 16: width 0; 127 from the table
        {"a\x80\xFF"
         "b",
         15, 100, 3, 10},                // 128 and above: width 0
        {"\x10\x14 ", 100, 100, 3, 30},  // 16..20 and space measured
        {"", 100, 100, 0, 0},
        {"abc", -1, 100, 0, 0},
    };
    for (const Case& k : cases) {
        int32_t width = k.allowance;
        int32_t count = k.most;
        SumGlyphWidths(&table, reinterpret_cast<const uint8_t*>(k.codes.c_str()), &width, &count);
        EXPECT_EQ(count, k.count) << "case " << &k - cases;
        EXPECT_EQ(width, k.width) << "case " << &k - cases;
    }
    int32_t width = 50;
    int32_t count = 7;
    // Without a table no width can be summed, so the width is cleared, but the count is not a
    // measured result here.
    SumGlyphWidths(nullptr, reinterpret_cast<const uint8_t*>("abc"), &width, &count);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(count, 7);  // left as it came
}

TEST_F(TextViewTest, MeasureFitCountsWholeCodesWhenACodeBecomesTwoUnits) {
    // Every unit 10 pixels: a two-unit code (0x10, 0x59) measures 20.
    struct Case {
        // A code is taken whole or not at all. After 'a' uses 10, code 0x10 needs 20 more: room
        // for 25 stops at one code and width 10, room for 30 takes both. The cached width table
        // differs, since it measures one unit per code.
        std::string codes;
        int32_t allowance, count, width;
    } cases[] = {
        {"a\x10"
         "b",
         25, 1, 10},  // the pair's point would fit, its letter not
        {"a\x10"
         "b",
         30, 2, 30},
        {"a\x10"
         "b",
         40, 3, 40},
        {"\x59\x59", 30, 1, 20},
        {"\x59\x59", 19, 0, 0},
        {"\x59\x10"
         "a",
         100, 3, 50},
        {"ab", 0, 0, 0},
        {"ab", -5, 0, 0},
    };
    for (const Case& k : cases) {
        int32_t width = k.allowance;
        int32_t count = static_cast<int32_t>(k.codes.size());
        MeasureFit(&dc, kUnicode, reinterpret_cast<const uint8_t*>(k.codes.c_str()), &width, &count);
        EXPECT_EQ(count, k.count) << "case " << &k - cases;
        EXPECT_EQ(width, k.width) << "case " << &k - cases;
    }
}

TEST_F(TextViewTest, MeasureFitInLegacyModeTakesCodesWithoutUnits) {
    // 'a' fills the 10 pixels, the point after it makes no unit and still counts, and 'b' would
    // need 20.
    int32_t width = 10;
    int32_t count = 3;
    MeasureFit(&dc, DisplayMode{kDisplayBaseLegacy, false},
               reinterpret_cast<const uint8_t*>("a\x15"
                                                "b"),
               &width, &count);
    EXPECT_EQ(count, 2);  // alef and its point (which makes nothing)
    EXPECT_EQ(width, 10);
}

TEST_F(TextViewTest, MeasureFitCountsFromTheFirstCodeWithReverseOn) {
    // With room for 10, the first code takes 5 and the second would make 25. Counting from the
    // other end would start with 20 and fit nothing.
    dc.unitWidths = {{0x05D0, 5}, {0x05D1, 20}, {0x05D2, 20}};
    int32_t width = 10;
    int32_t count = 3;
    MeasureFit(&dc, DisplayMode{kDisplayBaseUnicode, true}, reinterpret_cast<const uint8_t*>("abc"), &width, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(width, 5);
}

TEST_F(TextViewTest, MeasureFitStopsAtTheTerminatorAndSurvivesFailures) {
    int32_t width = 100;
    // The count is an upper limit, so the terminator must stop the measuring before it is reached.
    int32_t count = 50;  // more than the string holds
    MeasureFit(&dc, kUnicode, reinterpret_cast<const uint8_t*>("ab"), &width, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(width, 20);

    // A failed measurement fits no codes and uses no width, though both letters would have fitted.
    dc.failMeasure = true;
    width = 100;
    count = 2;
    MeasureFit(&dc, kUnicode, reinterpret_cast<const uint8_t*>("ab"), &width, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(width, 0);
    dc.failMeasure = false;

    width = 100;
    count = 2;
    MeasureFit(nullptr, kUnicode, reinterpret_cast<const uint8_t*>("ab"), &width, &count);
    EXPECT_EQ(count, 0);
}
