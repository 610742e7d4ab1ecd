// The packer's PalmDoc compressor: every output decodes back through the
// reader's own UnCompress, and its tokens stay inside the format's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "store/article_store.h"
#include "tools/lib/palmdoc.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromString(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct TokenStats {
    int references = 0;
    int runs = 0;
    int spacePairs = 0;
    int literals = 0;
};

// Walks the tokens as the decoder would and checks each against the format's
// limits: runs of 1..8, references 3..10 bytes back 1..2047 within the output,
// and no byte that needs a run outside one.
TokenStats CheckTokens(const Bytes& packed, size_t expected) {
    TokenStats st;
    size_t out = 0, i = 0;
    while (i < packed.size()) {
        const uint8_t t = packed[i++];
        if (t == 0 || (t >= 0x09 && t <= 0x7F)) {
            ++st.literals;
            ++out;
        } else if (t <= 0x08) {
            ++st.runs;
            EXPECT_LE(i + t, packed.size());
            i += t;
            out += t;
        } else if (t <= 0xBF) {
            ++st.references;
            EXPECT_LT(i, packed.size());
            const unsigned v = unsigned(t) << 8 | packed[i++];
            const unsigned d = (v >> 3) & 0x7FF;
            EXPECT_GE(d, 1u);
            EXPECT_LE(d, out) << "reference before the start of the output";
            out += (v & 7) + 3;
        } else {
            ++st.spacePairs;
            out += 2;
        }
    }
    EXPECT_EQ(out, expected);
    return st;
}

// Compresses, checks the tokens, and decodes with the reader's UnCompress.
Bytes RoundTrip(const Bytes& input, TokenStats* stats = nullptr) {
    const Bytes packed = kelvar_tools::PalmDocCompress(input.data(), input.size());
    const TokenStats st = CheckTokens(packed, input.size());
    if (stats) *stats = st;
    int code = 0;
    uint8_t* out = UnCompress(packed.data(), uint16_t(packed.size()), uint16_t(input.size()), &code);
    EXPECT_NE(out, nullptr) << "code " << code;
    if (!out) return {};
    EXPECT_EQ(out[input.size()], 0);
    Bytes result(out, out + input.size());
    PlainFree(out);
    // The tools' own decoder must agree and consume exactly the packed bytes.
    Bytes again;
    EXPECT_TRUE(kelvar_tools::PalmDocDecompress(packed, input.size(), &again));
    EXPECT_EQ(again, input);
    return result;
}

uint32_t Lcg(uint32_t* s) {
    return *s = *s * 1664525u + 1013904223u;
}

TEST(PalmDocCompress, EmptyAndSingleBytes) {
    EXPECT_TRUE(kelvar_tools::PalmDocCompress(nullptr, 0).empty());
    for (int b : {0x00, 0x01, 0x08, 0x09, 0x20, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xFF}) {
        SCOPED_TRACE(b);
        const Bytes one = {uint8_t(b)};
        const Bytes packed = kelvar_tools::PalmDocCompress(one.data(), 1);
        const bool plain = b == 0 || (b >= 0x09 && b <= 0x7F);
        EXPECT_EQ(packed.size(), plain ? 1u : 2u);
        EXPECT_EQ(RoundTrip(one), one);
    }
}

TEST(PalmDocCompress, RoundTripsAssortedInputs) {
    uint32_t seed = 12345;
    std::vector<Bytes> inputs;
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(uint8_t(i));
    inputs.push_back(all);
    Bytes high;  // nothing but bytes that need literal runs
    for (int i = 0; i < 1000; ++i) high.push_back(uint8_t(0x80 | (Lcg(&seed) >> 24)));
    inputs.push_back(high);
    Bytes mixed;  // escaped bytes between plain ones, the run-joining cases
    for (int i = 0; i < 3000; ++i) {
        const uint32_t r = Lcg(&seed) >> 24;
        mixed.push_back(r < 64    ? uint8_t(0x01 + r % 8)
                        : r < 128 ? uint8_t(0xD1)
                        : r < 200 ? uint8_t('a' + r % 26)
                                  : ' ');
    }
    inputs.push_back(mixed);
    Bytes noise;  // incompressible: the packed form is larger than the input
    for (int i = 0; i < 30000; ++i) noise.push_back(uint8_t(Lcg(&seed) >> 24));
    inputs.push_back(noise);
    Bytes words;  // text-like: repeats at every distance up to far past the window
    const char* vocab[] = {"alef ", "bet ", "gimel ", "dalet ", "he ", "vav ", "zayin ", "het "};
    while (words.size() < 40000) {
        const char* w = vocab[(Lcg(&seed) >> 24) % 8];
        words.insert(words.end(), w, w + std::char_traits<char>::length(w));
    }
    inputs.push_back(words);
    for (size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(RoundTrip(inputs[k]), inputs[k]);
    }
}

TEST(PalmDocCompress, SpacePairs) {
    TokenStats st;
    // Space before 0x40..0x7F is one byte; before anything else it is not.
    const Bytes in = FromString("a b@c \x7F d!e");
    EXPECT_EQ(RoundTrip(in, &st), in);
    EXPECT_EQ(st.spacePairs, 3);
    const Bytes packed = kelvar_tools::PalmDocCompress(in.data(), in.size());
    EXPECT_EQ(packed[1], uint8_t('b' ^ 0x80));
    // A trailing space has no partner and stays a literal.
    const Bytes tail = FromString("ab ");
    EXPECT_EQ(RoundTrip(tail, &st), tail);
    EXPECT_EQ(st.spacePairs, 0);
}

TEST(PalmDocCompress, OverlappingAndLongestMatches) {
    TokenStats st;
    // x then eleven more: one overlapping reference of distance 1, length 10,
    // then the single byte left.
    const Bytes run(12, 'x');
    EXPECT_EQ(RoundTrip(run, &st), run);
    EXPECT_EQ(kelvar_tools::PalmDocCompress(run.data(), run.size()).size(), 4u);
    EXPECT_EQ(st.references, 1);
    // A repeat of ten bytes is one reference: the longest match wins.
    const Bytes twice = FromString("0123456789#0123456789");
    EXPECT_EQ(kelvar_tools::PalmDocCompress(twice.data(), twice.size()).size(), 13u);
    // Lengths never pass 10: a 90-byte repeat takes nine references.
    Bytes longer;
    for (int c = 0x21; c <= 0x7A; ++c) longer.push_back(uint8_t(c));
    Bytes both = longer;
    both.insert(both.end(), longer.begin(), longer.end());
    EXPECT_EQ(RoundTrip(both, &st), both);
    EXPECT_EQ(st.references, 9);
}

TEST(PalmDocCompress, WindowLimit) {
    // The same 10 bytes again 2047 and 2048 bytes later: only the first
    // repeat may refer back.
    for (size_t gap : {size_t(2037), size_t(2038)}) {
        SCOPED_TRACE(gap);
        const Bytes marker = FromString("QWERTYUIOP");
        Bytes in = marker;
        // Filler in which no three bytes repeat: pairs (0xC0 + j / 64, 0x80 + j % 64).
        for (size_t i = 0; i < gap; ++i)
            in.push_back(i % 2 ? uint8_t(0x80 + (i / 2) % 64) : uint8_t(0xC0 + (i / 2) / 64));
        in.insert(in.end(), marker.begin(), marker.end());
        TokenStats st;
        EXPECT_EQ(RoundTrip(in, &st), in);
        EXPECT_EQ(st.references >= 1, gap == 2037) << "distance " << gap + 10;
    }
}

}  // namespace
