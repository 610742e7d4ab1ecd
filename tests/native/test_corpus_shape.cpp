// The packed sample corpus in KELVAR_CORPUS_DIR has the shape of the real
// text. Read with a decoder of its own, so a fault shared by the packer and
// the reader's store cannot hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Unpacks every article resource and the index with a small decoder written for this test, then
// checks the record structure and pins the exact totals of the sample corpus. Unpack turns a file
// into a Resource, and a test looks at the text only after ok is true. The article test walks the
// records of all 1050 articles while gathering counts and length ranges, which it compares at the
// end. The index test walks the entries in order, tracking the previous level and the next
// expected group id.
struct Resource {
    bool ok = false;
    unsigned number = 0, copy = 0, packed = 0;
    Bytes text;
};

// A missing file yields no bytes, which Unpack then turns away by its size check.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Header, trailer and a strict decode: every token complete, every reference
// inside the output, exactly C bytes giving exactly U.
Resource Unpack(const std::string& path) {
    // ok stays false through every early return below and is set only at the end.
    Resource r;
    const Bytes b = ReadFile(path);
    // Ten header bytes and four trailer bytes are the least a file can have.
    if (b.size() < 14) return r;
    const auto be = [&b](size_t at) { return unsigned(b[at] << 8 | b[at + 1]); };
    r.number = be(2);
    r.copy = be(4);
    r.packed = be(6);
    const unsigned u = be(8);
    // Both size fields must agree with the real file size, and an empty packed part or empty text
    // is refused.
    if (be(0) + 6 != b.size() || r.packed + 14 != b.size() || r.packed == 0 || u == 0) return r;
    for (size_t k = b.size() - 4; k < b.size(); ++k)
        if (b[k]) return r;
    size_t i = 10;
    const size_t end = 10 + r.packed;
    // Stops when either the input or the promised output is used up. The test after the loop then
    // demands both, so leftover input, short output and a last token that overshoots u all fail.
    while (i < end && r.text.size() < u) {
        const uint8_t t = b[i++];
        // 0 and the values 9 to 0x7F stand for themselves; 1 to 8 announce that many plain bytes,
        // which have to lie before the trailer.
        if (t == 0 || (t >= 9 && t <= 0x7F)) {
            r.text.push_back(t);
        } else if (t <= 8) {
            if (i + t > end) return r;
            r.text.insert(r.text.end(), b.begin() + long(i), b.begin() + long(i + t));
            i += t;
        } else if (t <= 0xBF) {
            if (i >= end) return r;
            const unsigned v = unsigned(t) << 8 | b[i++];
            // The two bytes hold marker bits 10, eleven bits of distance and three bits of length
            // less 3. For 0x80 0x1A the distance is 3 and the length is 2 + 3 = 5.
            const size_t d = (v >> 3) & 0x7FF;
            // The distance must reach back to a byte already written; zero would point at the one
            // about to be written.
            if (d == 0 || d > r.text.size()) return r;
            // Copies one byte at a time because the source may overlap the bytes being added:
            // distance 3 and length 5 after "abc" append "abcab".
            for (unsigned n = 0; n < (v & 7) + 3; ++n) r.text.push_back(r.text[r.text.size() - d]);
        } else {
            // Values from 0xC0 up pack a space and a following character into one byte: 0xE1 gives
            // 0x20 0x61.
            r.text.push_back(0x20);
            r.text.push_back(t ^ 0x80);
        }
    }
    r.ok = i == end && r.text.size() == u;
    return r;
}

std::string Dir() {
    return KELVAR_CORPUS_DIR;
}

std::string ResourcePath(unsigned id) {
    return Dir() + "/" + std::to_string(id) + ".bin";
}

class CorpusShape : public ::testing::Test {
protected:
    void SetUp() override {
        // The index resource stands in for the whole corpus: if it cannot be opened, the tests are
        // skipped and not failed.
        if (!std::ifstream(ResourcePath(32767))) GTEST_SKIP() << "no packed corpus in " << Dir();
    }
};

struct Record {
    uint8_t flags, second;
    Bytes text;
};

TEST_F(CorpusShape, Articles) {
    long records = 0;
    int empties = 0, passThrough = 0;
    std::set<uint8_t> letters;
    std::map<int, size_t> sizes;
    // (flags, second, odd article) -> shortest and longest text
    std::map<std::tuple<int, int, bool>, std::pair<size_t, size_t>> lengths;
    size_t headingMin = 99, headingMax = 0;
    for (int n = 1; n <= 1050; ++n) {
        SCOPED_TRACE(n);
        const Resource r = Unpack(ResourcePath(1000 + n));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.number, unsigned(n));
        // An article carries its own number in both fields, whereas the index has 1 and 255.
        EXPECT_EQ(r.copy, unsigned(n));
        sizes[n] = r.text.size();
        const Bytes& a = r.text;
        std::vector<Record> recs;
        size_t i = 0;
        while (i < a.size() && a[i] != 0) {
            ASSERT_LT(i + 2, a.size());
            size_t j = i + 2;
            while (j < a.size() && a[j] != 0) ++j;
            // The text has to end on a zero byte; reaching the end of the article first means that
            // a record was cut off.
            ASSERT_LT(j, a.size());
            recs.push_back({a[i], a[i + 1], Bytes(a.begin() + long(i + 2), a.begin() + long(j))});
            i = j + 1;
        }
        // The closing flags byte and two more zero bytes end the article.
        ASSERT_EQ(i + 3, a.size());
        EXPECT_EQ(a[i + 1], 0);
        EXPECT_EQ(a[i + 2], 0);
        ASSERT_GE(recs.size(), 2u);
        EXPECT_LE(recs.size(), 252u);
        records += long(recs.size());
        EXPECT_EQ(recs[0].flags, 0xD1);
        EXPECT_EQ(recs[0].second, 0);
        headingMin = std::min(headingMin, recs[0].text.size());
        headingMax = std::max(headingMax, recs[0].text.size());
        const bool odd = n % 2;
        for (size_t k = 1; k < recs.size(); ++k) {
            const Record& rec = recs[k];
            // Odd articles hold only labelled paragraphs after the heading. Even ones hold
            // commentary, lemma, section and empty records, all with a zero second byte.
            const bool allowed =
                odd ? (rec.flags == 0xB1 && rec.second == 0x40)
                    : ((rec.flags == 0xB1 || rec.flags == 0x59 || rec.flags == 0xDC || rec.flags == 0x81) &&
                       rec.second == 0);
            EXPECT_TRUE(allowed) << "record " << k << " flags " << int(rec.flags) << " second "
                                 << int(rec.second);
            // try_emplace leaves an existing range alone, so the starting values SIZE_MAX and 0
            // apply only the first time a key is seen, and the first text then sets both ends.
            auto& range = lengths.try_emplace({rec.flags, rec.second, odd}, SIZE_MAX, 0).first->second;
            range.first = std::min(range.first, rec.text.size());
            range.second = std::max(range.second, rec.text.size());
            if (rec.flags == 0x81) ++empties;
            if (rec.flags == 0x59) {
                // Checked first so that the next record can be read; a lemma line may not be the
                // last record.
                ASSERT_LT(k + 1, recs.size());
                EXPECT_EQ(recs[k + 1].flags, 0xB1) << "a lemma line precedes a commentary paragraph";
            }
            if (rec.second == 0x40) {
                ASSERT_FALSE(rec.text.empty());
                // Codes are stored reversed, so the front is the paragraph's end in reading order,
                // and it may not be a space.
                EXPECT_NE(rec.text.front(), 0x20);
                // The label is the last stored word, the first in reading order.
                size_t sp = rec.text.size();
                while (sp > 0 && rec.text[sp - 1] != 0x20) --sp;
                // sp has stopped just after the last space. For the codes 0x45 0x20 0x27 0x61 it
                // is 2, which makes the label 2 codes long. Without a space the whole text would
                // count as the label.
                const size_t label = rec.text.size() - sp;
                EXPECT_TRUE(label == 2 || label == 3) << "record " << k;
            }
        }
        for (const Record& rec : recs) {
            for (uint8_t c : rec.text) {
                // This code lies outside the Hebrew range tested below, so it is counted apart and
                // allowed only in labelled paragraphs.
                if (c == 0xCC) {
                    ++passThrough;
                    EXPECT_EQ(rec.second, 0x40);
                    continue;
                }
                // The ASCII digits and 0x5C may not occur even though they lie within the range.
                EXPECT_TRUE(c >= 0x10 && c <= 0x7B && !(c >= 0x30 && c <= 0x39) && c != 0x5C) << int(c);
                if (c >= 0x61) letters.insert(c);
            }
        }
    }
    EXPECT_EQ(records, 51832);
    EXPECT_EQ(empties, 3);
    EXPECT_EQ(passThrough, 23);
    // The codes 0x61 to 0x7B number 27, so every letter, final forms included, occurs somewhere.
    EXPECT_EQ(letters.size(), 27u);
    EXPECT_EQ(headingMin, 9u);
    EXPECT_EQ(headingMax, 22u);
    using Range = std::pair<size_t, size_t>;
    // Looking up an absent key would add it with the range (0, 0), which fails the four checks
    // that expect larger values. For 0x81 that range is the expected one, and the count of empties
    // above proves those records exist.
    EXPECT_EQ((lengths[{0xB1, 0x40, true}]), Range(68, 2360));
    EXPECT_EQ((lengths[{0xB1, 0, false}]), Range(3, 3534));
    EXPECT_EQ((lengths[{0x59, 0, false}]), Range(2, 262));
    EXPECT_EQ((lengths[{0xDC, 0, false}]), Range(6, 7));
    EXPECT_EQ((lengths[{0x81, 0, false}]), Range(0, 0));
    // A record kind beyond the five named above would raise this count.
    EXPECT_EQ(lengths.size(), 5u);
    EXPECT_EQ(sizes[1], 2282u);
    EXPECT_EQ(sizes[2], 4083u);
    for (const auto& s : sizes) {
        // The strict comparisons make article 610 the single shortest, and 608 below the single
        // longest.
        if (s.first != 610) {
            EXPECT_GT(s.second, sizes[610]) << s.first;
        }
        if (s.first != 608) {
            EXPECT_LT(s.second, sizes[608]) << s.first;
        }
    }
    EXPECT_EQ(sizes[610], 29u);
    EXPECT_EQ(sizes[608], 15447u);
}

TEST_F(CorpusShape, Index) {
    const Resource r = Unpack(ResourcePath(32767));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.number, 1u);
    EXPECT_EQ(r.copy, 255u);
    EXPECT_EQ(r.text.size(), 6029u);
    const Bytes& x = r.text;
    size_t i = 0;
    // Group ids count down in file order: the first is 0x8000 | 0x3FFE = 0xBFFE and the next
    // 0xBFFD.
    unsigned serial = 0x3FFE;
    int books = 0, parts = 0, chapters = 0, lastLevel = 0;
    std::vector<unsigned> articles;
    // A zero flags byte marks the terminator. The id bytes before it are not tested here, but the
    // check after the loop wants all five remaining bytes to be zero.
    while (i + 4 < x.size() && x[i + 2] != 0) {
        const unsigned id = x[i] | x[i + 1] << 8;
        const uint8_t flags = x[i + 2], indent = x[i + 3];
        size_t j = i + 4;
        while (j < x.size() && x[j] != 0) ++j;
        ASSERT_LT(j, x.size());
        const Bytes text(x.begin() + long(i + 4), x.begin() + long(j));
        EXPECT_GE(text.size(), 3u);
        EXPECT_LE(text.size(), 9u);
        for (uint8_t c : text) EXPECT_TRUE(c == 0x20 || (c >= 0x61 && c <= 0x7B)) << int(c);
        // The top bit tells a book or part from a chapter.
        if (id & 0x8000) {
            EXPECT_EQ(id, 0x8000 | serial--);
            EXPECT_TRUE((flags == 0x8C && indent == 1) || (flags == 0x01 && indent == 2));
            // A group comes right after its parent or a finished sibling.
            EXPECT_LE(indent, lastLevel + 1);
            (indent == 1 ? books : parts)++;
        } else {
            // A chapter has 01 in its top two bits and its article number in the lower fourteen:
            // 0x4005 is article 5.
            EXPECT_EQ(id & 0xC000, 0x4000u);
            EXPECT_EQ(flags, 0x01);
            EXPECT_EQ(indent, 3);
            // A chapter follows a part or another chapter, never a book directly.
            EXPECT_GE(lastLevel, 2);
            articles.push_back(id & 0x3FFF);
            ++chapters;
        }
        // Starts at 0, so the first group must be a book at level 1; a part there would fail with
        // 2 > 1.
        lastLevel = indent;
        i = j + 1;
    }
    EXPECT_EQ(Bytes(x.begin() + long(i), x.end()), Bytes(5, 0));
    EXPECT_EQ(books, 6);
    EXPECT_EQ(parts, 63);
    EXPECT_EQ(chapters, 525);
    std::vector<unsigned> odd;
    for (unsigned n = 1; n <= 1049; n += 2) odd.push_back(n);
    // Comparing whole lists proves order as well as content: each odd article from 1 to 1049 is
    // named once, in rising order.
    EXPECT_EQ(articles, odd);
}

}  // namespace
