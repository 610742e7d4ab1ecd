// The packer's encoder from reading-order Unicode into stored codes: the exact
// inverse of converting with the Unicode column and mirroring.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/lib/hebrew_encoder.h"

namespace {

using kelvar_tools::EncodeDisplayOrder;
using Codes = std::vector<uint8_t>;

// The Unicode column of the character code, written out independently.
std::u32string Units(uint8_t c) {
    static const char32_t kForms[] = {0xFB2A, 0xFB2B, 0xFB2C, 0xFB2D, 0xFB31, 0xFB32, 0xFB33, 0xFB34,
                                      0xFB35, 0xFB36, 0xFB38, 0xFB39, 0xFB3A, 0xFB3B, 0xFB3C, 0xFB3E,
                                      0xFB40, 0xFB41, 0xFB44, 0xFB46, 0xFB47, 0xFB49, 0xFB4A, 0xFB4B};
    static const char32_t kPoints[] = {0x05B4, 0x05B8, 0x05B7, 0x05B5, 0x05B6, 0x05BB,
                                       0x05B0, 0x05B3, 0x05B2, 0x05B1, 0x05B9};
    switch (c) {
        case 0x10:
            return U"\u05B8\u05DA";
        case 0x11:
            return U"\u05B8\uFB3A";
        case 0x12:
            return U"\u05B0\u05DA";
        case 0x13:
            return U"\u05B0\uFB3A";
        case 0x14:
            return U"\uFB48";
        case 0x59:
            return U"\u05B9\uFB3C";
        case 0x5A:
            return U"\u05B9\u05DC";
        default:
            break;
    }
    if (c >= 0x15 && c <= 0x1F) return std::u32string(1, kPoints[c - 0x15]);
    if (c >= 0x41 && c <= 0x58) return std::u32string(1, kForms[c - 0x41]);
    if (c >= 0x61 && c <= 0x7B) return std::u32string(1, char32_t(0x05D0 + c - 0x61));
    return std::u32string(1, char32_t(c));
}

// Stored codes -> units -> mirrored (reversed, brackets swapped): the text a
// reader sees in reading order.
std::u32string Reading(const Codes& stored) {
    std::u32string u;
    for (uint8_t c : stored) u += Units(c);
    std::reverse(u.begin(), u.end());
    for (char32_t& ch : u) {
        const std::u32string from = U"()[]{}", to = U")(][}{";
        const size_t k = from.find(ch);
        if (k != std::u32string::npos) ch = to[k];
    }
    return u;
}

TEST(CorpusEncoder, InvertsEveryCodeOfTheUnicodeColumn) {
    for (int c = 0x10; c <= 0x7B; ++c) {
        SCOPED_TRACE(c);
        // A vowel point rides on a letter; in stored order it comes first.
        const bool point = c >= 0x15 && c <= 0x1F;
        const Codes stored = point ? Codes{uint8_t(c), 0x62} : Codes{0x61, uint8_t(c), 0x63};
        Codes back;
        ASSERT_TRUE(EncodeDisplayOrder(Reading(stored), &back, nullptr));
        EXPECT_EQ(back, stored);
        EXPECT_EQ(kelvar_tools::DecodeDisplayOrder(stored.data(), stored.size()), Reading(stored));
    }
}

TEST(CorpusEncoder, AcceptedSpellings) {
    struct Case {
        const char32_t* reading;
        Codes stored;
    } cases[] = {
        // Reading order reversed; a point follows its letter in reading order.
        {U"\u05D0\u05B8\u05D1", {0x62, 0x16, 0x61}},
        // Base letter plus dagesh or dots folds into the precomposed code, in
        // any order of the marks.
        {U"\u05D1\u05BC", {0x45}},
        {U"\u05DB\u05B8\u05BC", {0x16, 0x4E}},
        {U"\u05DB\u05BC\u05B8", {0x16, 0x4E}},
        {U"\u05E9\u05C1", {0x41}},
        {U"\u05E9\u05C2\u05BC", {0x44}},
        {U"\uFB49\u05C1", {0x43}},
        {U"\u05D4\u05BC", {0x48}},
        {U"\u05E8\u05BC", {0x14}},
        // Final kaf with qamats or sheva, lamed with holam: one code each.
        {U"\u05DA\u05B8", {0x10}},
        {U"\u05DA\u05BC\u05B0", {0x13}},
        {U"\u05DC\u05B9", {0x5A}},
        {U"\u05DC\u05BC\u05B9", {0x59}},
        // Vav and holam stay two codes; the precomposed form is one.
        {U"\u05D5\u05B9", {0x1F, 0x66}},
        {U"\uFB4B", {0x58}},
        // Brackets swap with the reversal; Latin-1 passes through.
        {U"(\u05D0)", {0x28, 0x61, 0x29}},
        {U"\u05D0 \u00CC", {0xCC, 0x20, 0x61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kelvar_tools::ToUtf8(c.reading));
        Codes out;
        ASSERT_TRUE(EncodeDisplayOrder(c.reading, &out, nullptr));
        EXPECT_EQ(out, c.stored);
    }
}

TEST(CorpusEncoder, RefusesWhatTheCodeCannotHold) {
    struct Case {
        const char32_t* reading;
        size_t index;
    } cases[] = {
        {U"\u05D0a", 1},             // Latin letters are Hebrew codes
        {U"\u05D0{", 1},             // braces
        {U"\u05D0\u05BE\u05D1", 1},  // maqaf
        {U"\u05B8\u05D0", 0},        // a point with no letter
        {U" \u05BC", 1},
        {U"\u05D0\u05BC", 0},        // alef with dagesh has no code
        {U"\u05D3\u05C1", 1},        // shin dot on dalet
        {U"\u05D1\u05BC\u05BC", 2},  // two dageshes
        {U"\u05D0\t", 1},            // control characters
        {U"\u05D0\u0591", 1},        // cantillation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kelvar_tools::ToUtf8(c.reading));
        Codes out;
        kelvar_tools::EncodeError error;
        EXPECT_FALSE(EncodeDisplayOrder(c.reading, &out, &error));
        EXPECT_EQ(error.index, c.index);
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(CorpusEncoder, Utf8Decoding) {
    std::u32string out;
    size_t bad = 99;
    EXPECT_TRUE(kelvar_tools::DecodeUtf8("\xD7\x90\xEF\xAC\xB1 a", &out, &bad));
    EXPECT_EQ(out, U"\u05D0\uFB31 a");
    for (const char* s : {"a\xD7", "ab\x80", "\xC0\x80", "\xED\xA0\x80", "a\xF8\x88\x80\x80\x80"}) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(kelvar_tools::DecodeUtf8(s, &out, &bad));
    }
    EXPECT_FALSE(kelvar_tools::DecodeUtf8("ab\x80", &out, &bad));
    EXPECT_EQ(bad, 2u);
}

}  // namespace
