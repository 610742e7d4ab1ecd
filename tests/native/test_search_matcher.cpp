// The pattern matcher: the search string from typed units, the fold, and
// FindInArticle over small articles written in stored (display) order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "search/matcher.h"

namespace {

// Letters in the internal code: 'a' alef .. '{' tav; 0x16 qamats, 0x1B sheva
// (vowel points, stored before their letter).
constexpr char kQamats = '\x16';
constexpr char kSheva = '\x1B';

// Each text becomes a record of two header bytes, its codes and a zero, so a text of n codes takes
// n + 3 bytes. A text must hold no zero code, since that would end its record early. An empty list
// gives just the four closing zeros.
std::vector<uint8_t> Article(const std::vector<std::string>& texts) {
    std::vector<uint8_t> a;
    for (const std::string& t : texts) {
        a.push_back(0xB1);
        a.push_back(0);
        a.insert(a.end(), t.begin(), t.end());
        a.push_back(0);
    }
    a.insert(a.end(), 4, 0);  // the closing flags byte and the zero tail
    return a;
}

// The vector's size counts the terminator, so comparing p.size() bytes later also checks that the
// closing zero survived.
std::vector<uint8_t> Pattern(const std::string& p) {
    std::vector<uint8_t> v(p.begin(), p.end());
    v.push_back(0);
    return v;
}

// Offset of text index i of record k (records of the given texts).
int32_t At(const std::vector<std::string>& texts, size_t k, int32_t i) {
    // The 3 is the two header bytes plus the terminator. For {"x", "abab", "b"} with k = 1 and i =
    // 3, the record "x" takes 4 bytes, so the result is 4 + 2 + 3 = 9.
    int32_t o = 0;
    for (size_t r = 0; r < k; ++r) o += int32_t(texts[r].size()) + 3;
    return o + 2 + i;
}

TEST(SearchMatcher, FindInArticleCases) {
    // A hit is named by its highest code, and length counts downwards from there, points included.
    // "c?a" in "cba" is therefore index 2, length 3, covering indices 2 to 0.
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::string pattern;            // stored order: the last code is the first typed
        int32_t start;                  // -1: 0 (whole article)
        int32_t record, index, length;  // -1 index: no match
    };
    // The point goes in front because it is stored before its letter. In "a" + bQ + "c" the b is
    // at index 2 and its qamats at 1, which gives the expected length of 2.
    const std::string bQ = std::string(1, kQamats) + "b";
    // Start values are article offsets, not text indices. With "abab", 4 is text index 2, so the b
    // at index 3 is out of reach and the one at 1 is found. With "ab", 4 is the terminator. With
    // {"b", "xb"} the first record fills offsets 0 to 3, so 4 and 5 are the second record's
    // header. In "ccba" the pattern "c*a" has to stop at the c at index 1, hence length 3 and not
    // 4.
    const Case cases[] = {
        {"one letter takes the point stored below it", {"a" + bQ + "c"}, "b", -1, 0, 2, 2},
        {"a letter matches its dagesh form (0x45 bet with dagesh)", {"aEc"}, "b", -1, 0, 1, 1},
        {"final kaf is not kaf", {"\x6B"}, "\x6C", -1, 0, -1, 0},
        {"kaf with dagesh is kaf", {"\x4E"}, "\x6C", -1, 0, 0, 1},
        {"shin with sin dot is shin, holam lamed is lamed", {"\x42\x5A"}, "\x7A\x6D", -1, 0, 1, 2},
        {"points between two letters are counted",
         {std::string("a") + kQamats + kSheva + "b"},
         "ab",
         -1,
         0,
         3,
         4},
        {"? is one letter", {"cba"}, "c?a", -1, 0, 2, 3},
        {"? is never nothing", {"ca"}, "c?a", -1, 0, -1, 0},
        {"? is never a point", {std::string("c") + kQamats + "a"}, "c?a", -1, 0, -1, 0},
        {"* spans a record", {"cbbba"}, "c*a", -1, 0, 4, 5},
        {"* takes the nearest part before it", {"ccba"}, "c*a", -1, 0, 3, 3},
        {"* may be nothing", {"ca"}, "c*a", -1, 0, 1, 2},
        {"* never crosses records", {"c", "a"}, "c*a", -1, 0, -1, 0},
        {"a leading star changes nothing", {"xa"}, "*a", -1, 0, 1, 1},
        {"a leading star at the record's lowest code", {"a"}, "*a", -1, 0, 0, 1},
        {"a leading star before a point", {std::string(1, kQamats) + "a"}, "*a", -1, 0, 1, 2},
        {"a leading star and a star inside", {"cxa"}, "*c*a", -1, 0, 2, 3},
        {"two stars in a row find nothing", {"cxxa", "**"}, "c**a", -1, 0, -1, 0},
        {"a last typed star or ? is literal", {"ab", "a*"}, "a*", -1, 1, 1, 2},
        {"a pattern longer than the record", {"bcd"}, "abcd", -1, 0, -1, 0},
        {"a point alone finds nothing",
         {std::string(1, kQamats) + "a"},
         std::string(1, kQamats),
         -1,
         0,
         -1,
         0},
        {"a space matches only a space", {"a bab"}, "a b", -1, 0, 2, 3},
        {"the first record with a match wins, last code first", {"x", "abab", "b"}, "b", -1, 1, 3, 1},
        {"a start inside a record searches down from it", {"abab"}, "b", 4, 0, 1, 1},
        {"a start on the terminator searches the whole record", {"ab"}, "b", 4, 0, 1, 1},
        {"a start on a later record's flags byte searches it whole", {"b", "xb"}, "b", 4, 1, 1, 1},
        {"a start on its second byte too", {"b", "xb"}, "b", 5, 1, 1, 1},
        {"an empty record cannot match", {"", "b"}, "b", -1, 1, 0, 1},
        {"a start beyond the article finds nothing", {"b"}, "b", 100000, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> a = Article(c.texts);
        std::vector<uint8_t> p = Pattern(c.pattern);
        // A value no search can give, so a miss has to write the 0 itself to pass.
        int32_t length = -7;
        int32_t r = FindInArticle(a.data(), c.start < 0 ? 0 : c.start, p.data(), &length);
        // Offset 0 can stand for a miss because a record's text begins two bytes after its header,
        // so a hit is at 2 or more.
        if (c.index < 0) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(length, 0);
        } else {
            EXPECT_EQ(r, At(c.texts, c.record, c.index));
            EXPECT_EQ(length, c.length);
        }
        EXPECT_EQ(std::memcmp(p.data(), Pattern(c.pattern).data(), p.size()), 0) << "pattern changed";
    }
}

TEST(SearchMatcher, MatchBackwardStaysBetweenLowerAndFrom) {
    // One record "abcab": from the "c" down only the lower "ab" is found.
    const uint8_t record[] = {0xB1, 0, 'a', 'b', 'c', 'a', 'b', 0};
    const uint8_t* text = record + 2;
    // No terminator here: the length is passed separately as 2.
    const uint8_t pattern[] = {'a', 'b'};
    int32_t n = 0;
    EXPECT_EQ(MatchBackward(text, pattern, 2, text + 2, &n), text + 1);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(MatchBackward(text + 1, pattern, 2, text + 4, &n), text + 4);
    // From index 3 down to the bound at 1 the only b is at 1, and its a at index 0 lies below the
    // bound, so the pair must not be reported.
    EXPECT_EQ(MatchBackward(text + 1, pattern, 2, text + 3, &n), nullptr);
    EXPECT_EQ(MatchBackward(text, pattern, 0, text + 4, &n), nullptr);
}

TEST(SearchMatcher, SpanFailureIsItsOwnResult) {
    std::vector<uint8_t> a = Article({"ab", "cd", "b"});
    std::vector<uint8_t> p = Pattern("b");
    bool failed = false;
    // The list belongs to the caller, who hands it to FreeRecordSpans.
    RecordSpan* spans = SplitRecords(a.data(), &failed);
    int records = 0;
    for (RecordSpan* s = spans; s; s = s->next) ++records;
    EXPECT_EQ(records, 3);
    EXPECT_FALSE(failed);
    FreeRecordSpans(spans);
    // An article without records also gives a null list, so only the flag tells it from a failed
    // allocation.
    EXPECT_EQ(SplitRecords(Article({}).data(), &failed), nullptr);
    EXPECT_FALSE(failed);

    // Armed only after the article and pattern are built. The failure must come back as
    // kFindNoMemory, not as the 0 of a miss, and the setting must be cleared before the next
    // search, which then finds the b of "ab" at 2 + 1 = 3.
    SetAllocFailAfter(1);
    int32_t n = 0;
    EXPECT_EQ(FindInArticle(a.data(), 0, p.data(), &n), kFindNoMemory);
    SetAllocFailAfter(0);
    EXPECT_EQ(FindInArticle(a.data(), 0, p.data(), &n), 3);
}

TEST(SearchMatcher, SplitRecordsEndsDamagedArticlesInTheTail) {
    // A flags byte as the last decoded byte, then the zero tail.
    const uint8_t cut[] = {0xB1, 0, 'a', 0, 0xB1, 0, 0, 0};
    // The second record's header is at offsets 4 and 5 and its text is empty, so its end is the
    // zero at 6. The zero at 7 then stands where a third header would be and closes the list.
    RecordSpan* spans = SplitRecords(cut);
    ASSERT_NE(spans, nullptr);
    ASSERT_NE(spans->next, nullptr);
    EXPECT_EQ(spans->next->end, cut + 6);
    EXPECT_EQ(spans->next->next, nullptr);
    FreeRecordSpans(spans);
}

TEST(SearchMatcher, ConvertSearchTextInEachMode) {
    struct Case {
        const char* what;
        int32_t base;
        std::u16string units;
        std::string codes;
    };
    // A letter is stored as its distance from the base added to 'a': 0x05EA - 1488 = 26 gives
    // 0x7B, which is '{'. The odd base is so close to the int32_t maximum that base + 26 would
    // overflow, yet Unicode letters must still convert.
    const Case cases[] = {
        {"Unicode letters", 1488, u"\u05D0\u05EA", "a{"},
        {"a run of spaces keeps its last", 1488, u"\u05D0   \u05D1", "a b"},
        {"ASCII stays", 1488, u"*?A1", "*?A1"},
        {"foreign units match nothing and cut nothing", 1488, u"\u2014\u201D\u3000\u05B4a",
         "\xFF\xFF\xFF\xFF"
         "a"},
        {"legacy 224 letters", 224, u"\u00E0\u00FA", "a{"},
        {"Unicode letters in legacy 224", 224, u"\u05D0\u05EA", "a{"},
        {"Latin letters in 97", 97, u"az{", "az{"},
        {"Unicode letters in 97", 97, u"\u05D2", "c"},
        {"Latin-1 outside the mode stays", 1488, u"\u00E0", "\xE0"},
        {"an odd base", 0x7FFFFFF0, u"\u05D0x", "ax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t out[kSearchStringCapacity];
        // Nonzero filler, so the string ends in the right place only if the conversion writes its
        // own terminator.
        std::memset(out, 0xEE, sizeof out);
        ConvertSearchText(c.units.c_str(), c.base, out);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out)), c.codes);
    }
    // At most 33 units are taken.
    std::u16string many(40, u'\u05D0');
    uint8_t out[kSearchStringCapacity];
    ConvertSearchText(many.c_str(), 1488, out);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(out)), 33u);
    // The buffer still holds the 33 codes from the call above, so a zero in front shows that null
    // input writes an empty string.
    ConvertSearchText(nullptr, 1488, out);
    EXPECT_EQ(out[0], 0);
}

TEST(SearchMatcher, FoldIgnoresPointsAndKeepsWildcards) {
    for (int c = 0x15; c <= 0x1F; ++c) EXPECT_TRUE(SearchIgnored(uint8_t(c))) << c;
    // The terminator counts as ignored too, so a loop that skips ignored codes must test for the
    // end first or it runs past the record.
    EXPECT_TRUE(SearchIgnored(0));
    EXPECT_EQ(SearchFold('*'), '*');
    EXPECT_EQ(SearchFold('?'), '?');
    EXPECT_EQ(SearchFold(' '), ' ');
    // Plain letters fold upwards from 0xE0, and a letter joined with a point folds to its bare
    // letter: final kaf, 0x6B, is ten above 'a', and 0xEA is ten above 0xE0.
    EXPECT_EQ(SearchFold(0x61), 0xE0);
    EXPECT_EQ(SearchFold(0x10), 0xEA);  // final kaf with qamats
    EXPECT_EQ(SearchFold(0xCC), 0xCC);
    EXPECT_EQ(SearchFold(0x0F), 0x0F);
}

}  // namespace
