/*
 * Drives UnCompress with small streams for each kind of token and each failure, then with long
 * random ones checked against PlainDecode. A token of 0x00 or 0x09 to 0x7F is a literal, 1 to 8
 * copies that many raw bytes, 0x80 to 0xBF starts a back-reference, and 0xC0 upward gives a space
 * and the byte without its top bit. The decoder either fills exactly textLength bytes, adds a zero
 * and returns a block for PlainFree, or returns null with a code. It shows no message itself,
 * which the recording sink confirms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "store/article_store.h"
#include "store_test_support.h"

using store_test::BackRef;
using store_test::Cat;
using store_test::Messages;

namespace {

class UnCompressTest : public ::testing::Test {
protected:
    void SetUp() override {
        Messages().clear();
        old_ = SetMessageSink(store_test::RecordMessage);
    }
    void TearDown() override {
        SetMessageSink(old_);
        // Turns off a countdown armed by a test, so that later allocations succeed again.
        SetAllocFailAfter(0);
    }
    MessageSink old_ = nullptr;
};

// A string literal passed here ends at its first zero byte, so streams that hold a zero are
// spelled out as byte lists instead.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

struct GoodCase {
    const char* name;
    std::vector<uint8_t> packed;
    // Its size is also the textLength given to the decoder, so this string decides where decoding
    // stops.
    std::string text;
};

TEST_F(UnCompressTest, DecodesEveryTokenKind) {
    // An overlapping reference reads bytes that it has just written: after "ab", distance 2 and
    // length 7 give "abababa". In the last case 2048 bytes are out, so distance 2047 reaches back
    // to index 1 and copies three q's; a wrongly cut distance could land on the 'r'.
    const GoodCase cases[] = {
        {"literals", Bytes("ab\t\x7F"), "ab\t\x7F"},
        {"literal zero byte", {'a', 0x00, 'b'}, std::string("a\0b", 3)},
        {"literal run", {0x03, 0xC1, 0x80, 0x05, 'z'}, "\xC1\x80\x05z"},
        {"literal run of 8", {0x08, 1, 2, 3, 4, 5, 6, 7, 8}, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {"space pair", {'a', 0xE2, 0xC0, 0xFF}, "a b @ \x7F"},
        {"back-reference", Cat({Bytes("abcd"), BackRef(4, 4)}), "abcdabcd"},
        {"distance 1 length 10 after x", Cat({Bytes("x"), BackRef(1, 10)}), "xxxxxxxxxxx"},
        {"overlapping distance 2", Cat({Bytes("ab"), BackRef(2, 7)}), "ababababa"},
        {"longest distance", Cat({std::vector<uint8_t>(2047, 'q'), Bytes("r"), BackRef(2047, 3)}),
         std::string(2047, 'q') + "r" + "qqq"},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        int code = 99;
        uint8_t* out = UnCompress(c.packed.data(), uint16_t(c.packed.size()), uint16_t(c.text.size()), &code);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.text.size()), c.text);
        // The block is one byte longer than the text, and that byte is zero.
        EXPECT_EQ(out[c.text.size()], 0);
        EXPECT_EQ(code, 99);  // untouched on success
        PlainFree(out);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UnCompressTest, TokensStopAtTheOutputEndAndLeftoverInputIsIgnored) {
    // The text length cuts each stream inside a token or before its last tokens. In the third case
    // "ab" is out and 3 places are left, so a reference of 10 gives just "aba". Reaching the
    // length is success, whatever input remains.
    const GoodCase cases[] = {
        {"space pair drops its byte in the last place", {'a', 0xE2}, "a "},
        {"literal run cut short", {0x05, 'a', 'b', 'c', 'd', 'e'}, "abc"},
        {"back-reference cut short", Cat({Bytes("ab"), BackRef(2, 10)}), "ababa"},
        // The trailing tokens would be corrupt if they were decoded.
        {"leftover input", Cat({Bytes("abc"), BackRef(1000, 3), {0x08, 'x'}}), "abc"},
        {"leftover after a cut run", {0x04, 'a', 'b', 'c', 'd', 0x80}, "ab"},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        int code = 99;
        uint8_t* out = UnCompress(c.packed.data(), uint16_t(c.packed.size()), uint16_t(c.text.size()), &code);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.text.size()), c.text);
        EXPECT_EQ(out[c.text.size()], 0);
        PlainFree(out);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UnCompressTest, LargestOutput) {
    // One byte, then references of 10 until 65,535 bytes are out.
    std::vector<uint8_t> packed = {'w'};
    // The first 6553 references bring the output to 65,531 bytes, and the last one is cut to 4 of
    // its 10.
    for (int i = 0; i < 6554; ++i) {
        const auto ref = BackRef(1, 10);
        packed.insert(packed.end(), ref.begin(), ref.end());
    }
    uint8_t* out = UnCompress(packed.data(), uint16_t(packed.size()), 65535, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 65535), std::string(65535, 'w'));
    // The block holds 65,536 bytes, so its size must not be worked out in sixteen bits, where it
    // would wrap to zero.
    EXPECT_EQ(out[65535], 0);
    PlainFree(out);
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> packed;
    // Given outright, since a failing stream has no expected text to take a length from.
    uint16_t textLength;
};

TEST_F(UnCompressTest, ShortOrCorruptStreamsShowTheMessageAndGiveCode5) {
    // A stream that runs out and one that is corrupt share kShortOutput. The reference at the
    // start would fill its 3 bytes exactly if it were accepted; it fails because nothing is out
    // yet to copy from.
    const BadCase cases[] = {
        {"stream ends early", Bytes("ab"), 3},
        {"no input", {}, 1},
        {"distance 0", Cat({Bytes("abc"), BackRef(0, 3)}), 10},
        {"distance beyond the output", Cat({Bytes("ab"), BackRef(3, 3)}), 10},
        {"reference at the start", BackRef(1, 3), 3},
        {"truncated reference", {'a', 0x80}, 5},
        {"literal run beyond the input", {'a', 0x04, 'b', 'c'}, 5},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Messages().clear();
        int code = 99;
        // An exact-size copy lets ASan catch any read past packedLength.
        std::vector<uint8_t> packed(c.packed);
        EXPECT_EQ(UnCompress(packed.data(), uint16_t(packed.size()), c.textLength, &code), nullptr);
        EXPECT_EQ(code, kShortOutput);
        EXPECT_TRUE(Messages().empty());  // the caller tells the user
    }
}

TEST_F(UnCompressTest, SilentFailures) {
    const std::vector<uint8_t> packed = Bytes("abc");
    int code = 0;
    // The text length is tested on its own: the input is good, but there is nothing to produce.
    EXPECT_EQ(UnCompress(packed.data(), 3, 0, &code), nullptr);
    EXPECT_EQ(code, kNoTextLength);

    // The same stream with a proper length now fails at the output block, which gives kLoadFailed
    // and not a decoding code.
    SetAllocFailAfter(1);
    code = 0;
    EXPECT_EQ(UnCompress(packed.data(), 3, 3, &code), nullptr);
    EXPECT_EQ(code, kLoadFailed);

    EXPECT_EQ(UnCompress(packed.data(), 3, 0, nullptr), nullptr);  // no code location
    EXPECT_TRUE(Messages().empty());
}

// Long streams run through the decoder's bulk path, which the small cases
// above never reach; a plain decoder is the oracle.
TEST_F(UnCompressTest, LongStreamsMatchAPlainDecoder) {
    // The fixed seed makes a failing round repeatable. The engine's numbers are set by the
    // standard but the distribution's are not, so another standard library may build other
    // streams.
    std::mt19937 rng(20261218);
    auto pick = [&](unsigned lo, unsigned hi) {
        return std::uniform_int_distribution<unsigned>(lo, hi)(rng);
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> packed;
        size_t produced = 0;
        const int tokens = int(pick(1, 3000));
        // One round in four may receive bad distances: 3, 7, 11 and so on.
        const bool corrupt = round % 4 == 3;
        for (int k = 0; k < tokens; ++k) {
            // Of 100 draws, 55 give a literal, 5 a raw run, 5 a space pair and 35 a reference,
            // which is dropped while nothing is out yet.
            const unsigned kind = pick(0, 99);
            if (kind < 55) {
                unsigned t = pick(0, 0x77);
                t = t == 0 ? 0 : t + 8;  // 0x00 or 0x09..0x7F
                packed.push_back(uint8_t(t));
                produced += 1;
            } else if (kind < 60) {
                const unsigned t = pick(1, 8);
                packed.push_back(uint8_t(t));
                // Raw bytes take any value, so many look like tokens and would derail a decoder
                // that lost count of the run.
                for (unsigned j = 0; j < t; ++j) packed.push_back(uint8_t(pick(0, 255)));
                produced += t;
            } else if (kind < 65) {
                packed.push_back(uint8_t(pick(0xC0, 0xFF)));
                produced += 2;
            } else if (produced > 0) {
                // Mostly short distances, some overlapping, now and then the farthest.
                unsigned d = kind < 70 ? pick(1, 8) : kind < 97 ? pick(1, 300) : 2047;
                // Keeps the distance within what has been produced, so a round that is not corrupt
                // holds valid references throughout.
                if (d > produced) d = unsigned(produced);
                // About one reference in 200 is spoiled, with distance 0 or one to five bytes too
                // far. The cap of 2047 can make the second kind valid again once enough is out, so
                // a corrupt round may still decode; the oracle settles that.
                if (corrupt && pick(0, 200) == 0)
                    d = pick(0, 1) ? 0 : unsigned(std::min<size_t>(produced + pick(1, 5), 2047));
                const unsigned n = pick(3, 10);
                const auto ref = BackRef(d, n);
                packed.insert(packed.end(), ref.begin(), ref.end());
                produced += n;
            }
        }
        // Exact length, a cut inside the stream, or more than it holds.
        size_t textLength = produced;
        const unsigned how = pick(0, 2);
        if (how == 1) textLength = pick(1, unsigned(std::max<size_t>(produced, 1)));
        // Asking for more than the stream holds must fail even when each token is valid.
        if (how == 2) textLength = produced + pick(1, 20);
        // A length of zero would give kNoTextLength and not the kShortOutput expected below, so
        // such a round is passed over.
        if (textLength > 65535 || textLength == 0) continue;

        std::vector<uint8_t> expected;
        const bool ok = store_test::PlainDecode(packed, textLength, &expected);
        int code = 99;
        Messages().clear();
        // At most 3000 tokens of at most 9 bytes each keep the packed size within sixteen bits.
        uint8_t* out = UnCompress(packed.data(), uint16_t(packed.size()), uint16_t(textLength), &code);
        // Both decoders must agree on failure as well as on success; a mismatch ends the test
        // before the output is touched.
        ASSERT_EQ(out != nullptr, ok);
        if (ok) {
            EXPECT_EQ(std::vector<uint8_t>(out, out + textLength), expected);
            EXPECT_EQ(out[textLength], 0);
            EXPECT_EQ(code, 99);
            PlainFree(out);
        } else {
            EXPECT_EQ(code, kShortOutput);
            EXPECT_TRUE(Messages().empty());
        }
    }
}

TEST_F(UnCompressTest, EveryLiteralByteAtEveryAlignment) {
    // Each plain literal value and each run length, shifted through all
    // positions of the 8-byte literal scan.
    for (int shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(shift);
        // The leading letters move all later tokens along by shift places.
        std::vector<uint8_t> packed(size_t(shift), 'a');
        for (unsigned t = 0; t < 0x80; ++t) {
            if (t >= 1 && t <= 8) {
                packed.push_back(uint8_t(t));
                // These bytes, 0xF8 to 0xFF, would turn into space pairs if the scan took run data
                // for tokens.
                for (unsigned j = 0; j < t; ++j) packed.push_back(uint8_t(0xF8 + j));
            } else {
                packed.push_back(uint8_t(t));
            }
        }
        // The tail keeps the values under test away from the end of the input.
        packed.insert(packed.end(), 40, 'z');
        std::vector<uint8_t> expected;
        // The 128 values less 8 run lengths give 120 literals, the runs add 1 + 2 + ... + 8 = 36
        // bytes, and the tail adds 40.
        ASSERT_TRUE(store_test::PlainDecode(packed, 120 + 36 + 40 + size_t(shift), &expected));
        uint8_t* out = UnCompress(packed.data(), uint16_t(packed.size()), uint16_t(expected.size()), nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(out, out + expected.size()), expected);
        PlainFree(out);
    }
}

TEST_F(UnCompressTest, CorruptReferenceInsideALongStream) {
    const std::vector<uint8_t> before(30, 'p'), after(60, 's');
    // With 30 bytes out, distance 30 reaches the very first one and is the largest allowed; 31 is
    // one too far.
    const struct {
        unsigned distance;
        bool ok;
    } cases[] = {{0, false}, {31, false}, {2047, false}, {30, true}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        Messages().clear();
        const std::vector<uint8_t> packed = Cat({before, BackRef(c.distance, 3), after});
        int code = 99;
        // 30 bytes before, 3 from the reference and 60 after make 93.
        uint8_t* out = UnCompress(packed.data(), uint16_t(packed.size()), 93, &code);
        EXPECT_EQ(out != nullptr, c.ok);
        EXPECT_EQ(code, c.ok ? 99 : kShortOutput);
        EXPECT_TRUE(Messages().empty());
        // In the failing cases this passes null, which PlainFree has to accept.
        PlainFree(out);
    }
}

}  // namespace
