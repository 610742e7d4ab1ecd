// Find All over the sample corpus: the list equals what repeated Search Again
// from the top of chapter 1 visits in one round, in the same order; and the
// context rows around a hit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/resources.h"
#include "search/find_all.h"
#include "search_test_support.h"
#include "store/article_store.h"

namespace {

using search_test::FakeReader;

// The folded letters of one word of an article's first long record: a
// pattern that occurs in many articles.
std::string WordOf(int32_t article, int skipWords) {
    uint8_t* text = LoadArticle(article, nullptr);
    if (!text) return "";
    std::string best;
    for (const uint8_t* p = text; *p;) {
        const uint8_t* c = p + 2;
        std::string word;
        int seen = 0;
        for (; *c; ++c) {
            if (*c == ' ') {
                if (word.size() >= 3 && seen++ == skipWords && best.empty()) best = word;
                word.clear();
            } else if (!SearchIgnored(*c)) {
                word.push_back(char(*c));
            }
        }
        p = c + 1;
    }
    PlainFree(text);
    return best;
}

class FindAllTest : public search_test::SearchWalkTest {
protected:
    void SetUp() override {
        if (!search_test::CorpusPresent()) GTEST_SKIP() << "no packed corpus in " KELVAR_CORPUS_DIR;
        SearchWalkTest::SetUp();
        UseResourceFolder(KELVAR_CORPUS_DIR);
        std::memset(&cache, 0, sizeof cache);
    }
    void TearDown() override {
        ResetFoldCache(&cache);
        SearchWalkTest::TearDown();
        UseDefaultResources();
    }
    static uint8_t* Load(void*, int32_t n) { return LoadArticle(n, nullptr); }

    // (article, hitStart) of every hit repeated Search Again visits from the
    // top of chapter 1 until it is back at its first hit.
    static std::vector<std::pair<int32_t, int32_t>> SearchAgainRound(const std::string& pattern,
                                                                     int32_t fraction) {
        FakeReader r;
        r.dc.recording = false;
        r.load = [](int32_t n) { return LoadArticle(n, nullptr); };
        r.fraction = fraction;
        r.GoTo(1);
        r.SetPattern(pattern);
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (int k = 0; k < 20000 && r.Search() == kSearchHit; ++k) {
            if (!seen.empty() && r.Hit() == seen.front()) break;
            seen.push_back(r.Hit());
        }
        return seen;
    }
    ArticleFoldCache cache;
};

TEST_F(FindAllTest, EveryHitInTheOrderSearchAgainVisitsThem) {
    const std::string common = WordOf(1, 2);
    const std::string rare = WordOf(907, 5);
    ASSERT_FALSE(common.empty());
    ASSERT_FALSE(rare.empty());
    const struct {
        std::string pattern;
        int32_t fraction;
    } cases[] = {
        {common, 12},
        {common, 1},  // Minimal: chapters only
        {common.substr(0, 1) + "?" + common.substr(2), 12},
        {common.substr(0, 2) + "*" + common.substr(2), 34},
        {rare, 12},
        {"\x7A\x7A\x7A\x7A\x7A\x7A", 12},  // found nowhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("pattern of " + std::to_string(c.pattern.size()) + " codes, fraction " +
                     std::to_string(c.fraction));
        uint8_t pattern[kSearchStringCapacity] = {};
        std::memcpy(pattern, c.pattern.data(), c.pattern.size());
        std::vector<FoundRow> rows;
        ResetFoldCache(&cache);
        const int n = FindAllHits(pattern, c.fraction, &cache, Load, nullptr, &rows);
        ASSERT_EQ(n, int(rows.size()));
        std::vector<std::pair<int32_t, int32_t>> listed;
        for (const FoundRow& row : rows) {
            listed.emplace_back(row.hit.article, row.hit.hitStart);
            if (c.fraction == 1) {
                EXPECT_EQ(row.hit.article % 2, 1);
            }
        }
        const auto visited = SearchAgainRound(c.pattern, c.fraction);
        EXPECT_EQ(listed.size(), visited.size());
        for (size_t k = 0; k < listed.size() && k < visited.size(); ++k) {
            if (listed[k] == visited[k]) continue;
            ADD_FAILURE() << "hit " << k << ": listed " << listed[k].first << ":" << listed[k].second
                          << ", Search Again " << visited[k].first << ":" << visited[k].second;
            break;
        }
        // Cached a second time: the same list.
        std::vector<FoundRow> again;
        FindAllHits(pattern, c.fraction, &cache, Load, nullptr, &again);
        EXPECT_EQ(again.size(), rows.size());
    }
}

TEST(FindAllRows, ContextWordsAroundTheHitWithTheHitMarked) {
    // Stored order (display order): "ggg fff eee ddd ccc bbb aaa" reads aaa
    // first. A hit on "ddd" keeps four words on each side at most.
    const char body[] = "jjj iii hhh ggg fff eee ddd ccc bbb aaa";
    std::vector<uint8_t> text = {0xDC, 0};
    const char heading[] = "xx";
    text.insert(text.end(), heading, heading + 2);
    text.push_back(0);
    text.insert(text.end(), {0xD1, 0, 'y', 'y', 0});
    const size_t recordText = text.size() + 2;
    text.insert(text.end(), {0x31, 0});
    text.insert(text.end(), body, body + std::strlen(body));
    text.insert(text.end(), {0, 0, 0, 0, 0});
    const uint16_t hitStart = uint16_t(recordText + 24), hitEnd = uint16_t(recordText + 27);  // "ddd"
    FoundRow row = MakeFoundRow(text.data(), 7, hitStart, hitEnd);
    EXPECT_EQ(std::string(row.heading.begin(), row.heading.end()), "yy xx");
    EXPECT_EQ(std::string(row.context.begin(), row.context.end()), "hhh ggg fff eee ddd ccc bbb aaa");
    EXPECT_EQ(std::string(row.context.begin() + row.markStart, row.context.begin() + row.markEnd), "ddd");
    EXPECT_EQ(row.hit.article, 7);

    // A hit at the record's ends keeps what there is.
    FoundRow edge = MakeFoundRow(text.data(), 7, uint16_t(recordText + 36), uint16_t(recordText + 39));
    EXPECT_EQ(std::string(edge.context.begin(), edge.context.end()), "eee ddd ccc bbb aaa");
    EXPECT_EQ(edge.markEnd, int32_t(edge.context.size()));
}

// Codes as letters a..z (one pixel each), '.' a point stored before its
// letter (no width), ' ' a space.
TEST(FindAllRows, ContextFitsTheRoomByWholeWordsAndKeepsPointsWithTheirLetters) {
    const auto codes = [](const std::string& s) {
        std::vector<uint8_t> out;
        for (char ch : s) out.push_back(ch == '.' ? uint8_t(22) : uint8_t(ch));
        return out;
    };
    struct Case {
        const char* what;
        std::string context;
        int32_t markStart, markEnd, room;
        std::string kept;
    } cases[] = {
        {"all fits", "ab cd ef", 3, 5, 8, "ab cd ef"},
        {"a word off the longer side", "abc de fg", 4, 6, 6, "de fg"},
        {"words off both sides", "ab cde fgh ij kl", 7, 10, 7, "fgh ij"},
        {"the hit word alone", "abc defgh ijk", 4, 9, 5, "defgh"},
        // The reading start (the end, in stored order) stays in sight.
        {"a hit word too wide loses letters", "ab cdefgh ij", 3, 9, 4, "efgh"},
        {"a letter goes with its point", "a.bc.de", 0, 7, 3, "c.de"},
        {"and from the start too", "a.b.c.d", 0, 7, 2, ".c.d"},
        {"no point left without its letter at the end", "ab.c.d", 0, 2, 3, "ab.c"},
        {"no room", "abc", 0, 3, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> text = codes(c.context);
        const auto width = [&text](int32_t b, int32_t e) {
            int32_t w = 0;
            for (int32_t i = b; i < e; ++i) w += text[size_t(i)] == 22 ? 0 : 1;
            return w;
        };
        int32_t begin = -1, end = -1;
        FitContext(text.data(), int32_t(text.size()), c.markStart, c.markEnd, c.room, width, &begin, &end);
        std::string kept;
        for (int32_t i = begin; i < end; ++i) kept.push_back(text[size_t(i)] == 22 ? '.' : char(text[size_t(i)]));
        EXPECT_EQ(kept, c.kept);
    }
}

}  // namespace
