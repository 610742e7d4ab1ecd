/*
 * Checks how stored one-byte codes become UTF-16 display text. The two lookup tables are tested
 * first, then MapToDisplay, which picks a table by the display base, fills a buffer and may mirror
 * the result, and last MirrorUnits by itself. Most tests share the fixture's mode and conversion
 * buffer, so a mapped string is good only until the next call with that buffer. Allocation
 * failures are forced through global counters, which the fixture resets after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/alloc.h"
#include "store/char_code.h"

namespace {

class CharCodeTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The failure settings are global and would otherwise reach into the next test.
        SetAllocFailAfter(0);
        SetAllocFailFrom(0);
        PlainFree(buffer_.units);
    }
    void SetMode(int32_t displayBase, bool reverse) { mode_ = DisplayMode{displayBase, reverse}; }
    DisplayMode mode_{kDisplayBaseUnicode, false};
    // Capacity 0 makes the first mapping allocate. The block then belongs to this record and is
    // freed in TearDown, not by the tests that receive its pointer.
    ConversionBuffer buffer_{nullptr, 0};
};

// A second unit of 0 means the code gives one unit, and a legacy value of 0 means it has no legacy
// form. Code 0x59 gives the pair 0x05B9, 0xFB3C in Unicode but the single 0xEC in legacy.
TEST_F(CharCodeTest, TablesAtTheRangeEdgesAndSpecialCodes) {
    struct Row {
        uint8_t code;
        char16_t first, second;
        uint8_t legacy;
    };
    const Row rows[] = {
        {0x10, 0x05B8, 0x05DA, 0xEA}, {0x13, 0x05B0, 0xFB3A, 0xEA}, {0x14, 0xFB48, 0, 0xF8},
        {0x15, 0x05B4, 0, 0},         {0x1F, 0x05B9, 0, 0},         {0x20, 0x20, 0, 0x20},
        {0x40, 0x40, 0, 0x40},        {0x41, 0xFB2A, 0, 0xF9},      {0x4D, 0xFB3A, 0, 0xEA},
        {0x58, 0xFB4B, 0, 0xE5},      {0x59, 0x05B9, 0xFB3C, 0xEC}, {0x5A, 0x05B9, 0x05DC, 0xEC},
        {0x5B, 0x5B, 0, 0x5B},        {0x60, 0x60, 0, 0x60},        {0x61, 0x05D0, 0, 0xE0},
        {0x7B, 0x05EA, 0, 0xFA},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(r.code));
        EXPECT_EQ(UnicodeMap(r.code).first, r.first);
        EXPECT_EQ(UnicodeMap(r.code).second, r.second);
        EXPECT_EQ(LegacyMap(r.code), r.legacy);
    }
}

TEST_F(CharCodeTest, TableInvariants) {
    for (int c = kFirstMappedCode; c <= kLastMappedCode; ++c) {
        SCOPED_TRACE(c);
        const UnitPair p = UnicodeMap(uint8_t(c));
        // Two-unit pairs are point then letter: width is taken from the letter.
        if (p.second) {
            EXPECT_GE(p.first, 0x05B0);
            EXPECT_LE(p.first, 0x05BB);
            EXPECT_TRUE((p.second >= 0x05D0 && p.second <= 0x05EA) || p.second >= 0xFB1D);
        }
        // The codes 0x15 to 0x1F are points standing alone. They are the only mapped codes without
        // a legacy value, so legacy text can come out shorter than its codes.
        const bool point = c >= 0x15 && c <= 0x1F;
        EXPECT_EQ(LegacyMap(uint8_t(c)) == 0, point);
        if (!point) {
            EXPECT_GE(LegacyMap(uint8_t(c)), 0x20);
            EXPECT_LE(LegacyMap(uint8_t(c)), 0xFA);
        }
    }
}

// The extra field is the units produced minus the codes read. Code 0x10 alone gives two units, so
// 1; 0x61, 0x15, 0x62 in legacy gives two units from three codes, so -1. Codes after an early 0
// are not counted.
struct MapCase {
    const char* name;
    std::vector<uint8_t> codes;
    int32_t count;
    int32_t displayBase;
    bool reverse;
    std::u16string units;
    int32_t extra;
};

TEST_F(CharCodeTest, MapToDisplayCases) {
    // Reversing also turns brackets round: 1(2 becomes 2)1 under bases 1488 and 224. Base 97
    // ignores the reverse flag, and an unknown base such as 500 maps like 224.
    const MapCase cases[] = {
        {"count 0", {0x61, 0x62}, 0, 1488, true, u"", 0},
        {"negative count", {0x61}, -5, 1488, false, u"", 0},
        {"early zero", {0x61, 0x00, 0x62}, 3, 1488, false, u"\u05D0", 0},
        {"pair unicode", {0x10}, 1, 1488, false, u"\u05B8\u05DA", 1},
        {"pair unicode reversed", {0x10}, 1, 1488, true, u"\u05DA\u05B8", 1},
        {"legacy drops points", {0x61, 0x15, 0x62}, 3, 224, false, u"\u00E0\u00E1", -1},
        {"legacy folds pairs", {0x10, 0x59}, 2, 224, false, u"\u00EA\u00EC", 0},
        {"outside the code unicode", {0x7C, 0x0F, 0xCC}, 3, 1488, false, u"\u007C\u000F\u00CC", 0},
        {"outside the code legacy", {0x7C, 0x0F, 0xCC}, 3, 224, false, u"\u007C\u000F\u00CC", 0},
        {"outside the code latin", {0x7C, 0x0F}, 2, 97, false, u"\u007C\u000F", 0},
        {"brackets mirrored 1488", {0x31, 0x28, 0x32}, 3, 1488, true, u"2)1", 0},
        {"brackets mirrored 224", {0x31, 0x28, 0x32}, 3, 224, true, u"2)1", 0},
        {"97 never mirrored", {0x31, 0x28, 0x32}, 3, 97, true, u"1(2", 0},
        {"other base is legacy", {0x61, 0x15}, 2, 500, false, u"\u00E0", -1},
        {"run inside a longer line", {0x61, 0x62, 0x63}, 2, 1488, true, u"\u05D1\u05D0", 0},
        {"mixed unicode", {0x41, 0x16, 0x62, 0x5A}, 4, 1488, false, u"\uFB2A\u05B8\u05D1\u05B9\u05DC", 1},
        // Only what was produced is mirrored when the 0 comes before count.
        {"early zero reversed", {0x61, 0x62, 0x00, 0x63}, 4, 1488, true, u"\u05D1\u05D0", 0},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetMode(c.displayBase, c.reverse);
        // Runs each case without a buffer and with the fixture's. The second is reused from case
        // to case, so a missing terminator would show as leftover text.
        for (ConversionBuffer* buffer : {static_cast<ConversionBuffer*>(nullptr), &buffer_}) {
            // A value no case expects, so an extra that was never written fails even where 0 is
            // wanted.
            int32_t extra = 12345;
            char16_t* out = MapToDisplay(c.codes.data(), c.count, mode_, buffer, &extra);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(std::u16string(out), c.units);
            EXPECT_EQ(extra, c.extra);
            // Without a buffer the returned block belongs to the caller.
            if (!buffer) PlainFree(out);
        }
    }
}

TEST_F(CharCodeTest, ExtraIsOptionalAndNullCodesAreEmpty) {
    const uint8_t codes[] = {0x10, 0x61, 0};
    char16_t* out = MapToDisplay(codes, 2, mode_, &buffer_, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), u"\u05B8\u05DA\u05D0");
    int32_t extra = 7;
    // Null codes give an empty string even with a count of 10; a null result is kept for failed
    // allocations.
    out = MapToDisplay(nullptr, 10, mode_, &buffer_, &extra);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(extra, 0);
}

TEST_F(CharCodeTest, BufferIsReusedAndOnlyGrows) {
    const uint8_t codes[] = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0};
    char16_t* first = MapToDisplay(codes, 5, mode_, &buffer_, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buffer_.units, first);
    // Capacity counts codes, not units: 5 codes record 5, though each could need two units.
    EXPECT_EQ(buffer_.capacity, 5);

    char16_t* smaller = MapToDisplay(codes, 3, mode_, &buffer_, nullptr);
    EXPECT_EQ(smaller, first);
    // A shorter line does not shrink the record, so the next line of up to 5 codes needs no
    // allocation.
    EXPECT_EQ(buffer_.capacity, 5);
    EXPECT_EQ(std::u16string(smaller), u"\u05D0\u05D1\u05D2");

    // The new block is had before the old one goes, so the two differ
    // (ASan reports the old one if it leaks).
    char16_t* larger = MapToDisplay(codes, 10, mode_, &buffer_, nullptr);
    ASSERT_NE(larger, nullptr);
    EXPECT_NE(larger, first);
    EXPECT_EQ(buffer_.units, larger);
    EXPECT_EQ(buffer_.capacity, 10);
    EXPECT_EQ(std::u16string(larger).size(), 10u);

    // The worst case (every code two units) fits the buffer.
    std::vector<uint8_t> pairs(10, 0x59);
    // Ten codes of two units each make 20 units within capacity 10, so the pointer must stay the
    // same.
    char16_t* wide = MapToDisplay(pairs.data(), 10, mode_, &buffer_, nullptr);
    EXPECT_EQ(wide, larger);
    EXPECT_EQ(std::u16string(wide).size(), 20u);
}

TEST_F(CharCodeTest, OutputAllocationFailure) {
    const uint8_t codes[] = {0x61, 0x62, 0x63, 0};
    // Leaves a block for one code, which forces the three-code call below to grow it.
    ASSERT_NE(MapToDisplay(codes, 1, mode_, &buffer_, nullptr), nullptr);

    SetAllocFailAfter(1);
    int32_t extra = 9;
    EXPECT_EQ(MapToDisplay(codes, 3, mode_, &buffer_, &extra), nullptr);
    EXPECT_EQ(extra, 0);
    // After a failed growth the pointer and the capacity are cleared together. A capacity left
    // behind would make the next call write through a null pointer.
    EXPECT_EQ(buffer_.units, nullptr);
    EXPECT_EQ(buffer_.capacity, 0);

    // The record holds nothing now, so the next call allocates again.
    char16_t* out = MapToDisplay(codes, 1, mode_, &buffer_, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), u"\u05D0");

    SetAllocFailAfter(1);
    EXPECT_EQ(MapToDisplay(codes, 3, mode_, nullptr, nullptr), nullptr);
}

TEST_F(CharCodeTest, MirrorScratchFailureLeavesTextUnmirrored) {
    SetMode(1488, true);
    const uint8_t codes[] = {0x31, 0x28, 0x32, 0};
    // Grows the buffer to three codes beforehand, so the failure set next hits the mirroring and
    // not the output.
    ASSERT_NE(MapToDisplay(codes, 3, mode_, &buffer_, nullptr), nullptr);
    SetAllocFailAfter(1);  // the buffer is big enough: the one allocation is the scratch
    char16_t* out = MapToDisplay(codes, 3, mode_, &buffer_, nullptr);
    ASSERT_NE(out, nullptr);
    // Neither the order nor the bracket has changed: losing the scratch block costs the mirroring,
    // not the text.
    EXPECT_EQ(std::u16string(out), u"1(2");
}

// MirrorUnits works in place and returns 0, or 1 when its scratch block cannot be had, in which
// case the text stays as it was. Swapping brackets while reversing keeps each pair facing inward.
TEST_F(CharCodeTest, MirrorUnitsSwapsEveryBracketPair) {
    std::u16string text = u"(a[b{c}d]e)f";
    EXPECT_EQ(MirrorUnits(text.data(), int32_t(text.size())), 0);
    EXPECT_EQ(text, u"f(e[d{c}b]a)");

    std::u16string part = u"ab(cd";
    // Only "ab(" is mirrored, to ")ba"; the "cd" behind it stays in place.
    EXPECT_EQ(MirrorUnits(part.data(), 3), 0);  // only the first n move
    EXPECT_EQ(part, u")bacd");

    EXPECT_EQ(MirrorUnits(part.data(), 0), 0);
    EXPECT_EQ(part, u")bacd");

    SetAllocFailAfter(1);
    EXPECT_EQ(MirrorUnits(part.data(), 5), 1);
    EXPECT_EQ(part, u")bacd");
}

// The same codes go through the same buffer three times, so a mode remembered from an earlier call
// would show. Legacy drops the point 0x15, and the reversed Unicode line puts it before the
// letter.
TEST_F(CharCodeTest, EachCallMapsWithTheModeItIsGiven) {
    const uint8_t codes[] = {0x61, 0x15, 0};
    SetMode(1488, false);
    EXPECT_EQ(std::u16string(MapToDisplay(codes, 2, mode_, &buffer_, nullptr)), u"\u05D0\u05B4");
    SetMode(224, false);
    EXPECT_EQ(std::u16string(MapToDisplay(codes, 2, mode_, &buffer_, nullptr)), u"\u00E0");
    SetMode(1488, true);
    EXPECT_EQ(std::u16string(MapToDisplay(codes, 2, mode_, &buffer_, nullptr)), u"\u05B4\u05D0");
}

// Compares addresses, since callers share one block through this reference: text mapped into it
// lasts until the next mapping that uses it.
TEST(SharedConversionBuffer, IsOneObject) {
    EXPECT_EQ(&SharedConversionBuffer(), &SharedConversionBuffer());
}

}  // namespace
