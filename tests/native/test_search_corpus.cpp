// The walk over the sample corpus through the native resources seam: the
// order of a search that finds nothing, the Minimal rule, Search Again over
// real text, and the fold cache giving exactly the plain walk's results.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/resources.h"
#include "search_test_support.h"
#include "store/article_store.h"

namespace {

using search_test::FakeReader;
using search_test::Shown;

// Offset of the record that holds offset `at`.
int32_t RecordStart(const uint8_t* text, int32_t at) {
    int32_t record = 0;
    for (int32_t p = 0; text[p] && p <= at;) {
        record = p;
        p += 2 + int32_t(std::strlen(reinterpret_cast<const char*>(text + p + 2))) + 1;
    }
    return record;
}

class SearchCorpusTest : public search_test::SearchWalkTest {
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
    static void UseCorpus(FakeReader& r) {
        r.load = [](int32_t n) { return LoadArticle(n, nullptr); };
    }
    // A stored-order pattern from the codes of an article's record (the
    // first from `record` on with 40 codes or more, points left out):
    // `count` codes ending `back` codes before the record's end.
    static std::string PatternFrom(int32_t article, int record, int back, int count) {
        uint8_t* text = LoadArticle(article, nullptr);
        EXPECT_NE(text, nullptr);
        if (!text) return "";
        std::vector<uint8_t> codes;
        int k = 0;
        for (const uint8_t* p = text; *p; ++k) {
            const uint8_t* c = p + 2;
            std::vector<uint8_t> these;
            for (; *c; ++c)
                if (!SearchIgnored(*c)) these.push_back(*c);
            if (k >= record && these.size() >= 40 && codes.empty()) codes = these;
            p = c + 1;
        }
        PlainFree(text);
        EXPECT_FALSE(codes.empty()) << "article " << article;
        if (codes.empty()) return "";
        const int end = int(codes.size()) - back;
        return std::string(codes.begin() + (end - count), codes.begin() + end);
    }
    ArticleFoldCache cache;
};

TEST_F(SearchCorpusTest, NothingFoundWalksEveryOtherArticleOnce) {
    FakeReader r;
    UseCorpus(r);
    r.GoTo(607);
    r.SetPattern("zzqz");
    EXPECT_EQ(r.Search(), kSearchNothing);
    ASSERT_EQ(r.loaded.size(), 1049u);
    EXPECT_EQ(r.loaded.front(), 608);
    EXPECT_EQ(r.loaded[442], 1050);
    EXPECT_EQ(r.loaded[443], 1);
    EXPECT_EQ(r.loaded.back(), 606);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"Not Found!");

    // Minimal from the lower pane: one pass over the chapters.
    r.current = r.lower;
    r.fraction = 1;
    EXPECT_EQ(r.Search(), kSearchNothing);
    EXPECT_EQ(r.loaded.size(), 525u);
    for (int32_t n : r.loaded) EXPECT_EQ(n % 2, 1) << n;
}

TEST_F(SearchCorpusTest, AWordOfAnotherChapterBringsItsPair) {
    // Six letters from the middle of a paragraph of chapter 777.
    const std::string word = PatternFrom(777, 3, 20, 6);
    ASSERT_EQ(word.size(), 6u);
    FakeReader r;
    UseCorpus(r);
    r.GoTo(7);
    r.SetPattern(word);
    ASSERT_EQ(r.Search(), kSearchHit);
    // Wherever it is first found after chapter 7, the panes show that pair.
    const auto hit = r.Hit();
    EXPECT_GT(hit.first, 7);
    EXPECT_LE(hit.first, 777);
    EXPECT_EQ(r.lesson % 2, 1);
    ASSERT_NE(r.upper->text, nullptr);
    TextView* pane = r.Pane();
    // The highlighted stretch holds the six letters (points between them).
    std::string got;
    for (int o = pane->hitStart; o < pane->hitEnd; ++o)
        if (!SearchIgnored(pane->text[o])) got.push_back(char(pane->text[o]));
    EXPECT_EQ(got.size(), 6u);
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(SearchFold(uint8_t(got[k])), SearchFold(uint8_t(word[k])));
    // The hit's line is at the top of the pane, or the pane shows its last page.
    int rows = 0;
    const LineEntry* top = pane->lines;
    while (rows < pane->firstRow && top->flags) rows += (top++->flags & 0x80) ? 2 : 1;
    const int anchor = pane->hitEnd - 1;
    EXPECT_TRUE(pane->firstRow == pane->lastPageStart ||
                (top->offset <= anchor && anchor <= top->offset + top->count));
}

// Search Again over real text with and without the fold cache: the same
// hits in the same order, and every hit after the one before it in reading
// order (article by article, then downward in stored order).
TEST_F(SearchCorpusTest, FoldCacheGivesThePlainWalksResults) {
    const std::vector<std::string> patterns = {
        PatternFrom(1049, 2, 5, 3),                                     // common
        PatternFrom(300, 4, 30, 2) + "*" + PatternFrom(300, 4, 10, 2),  // a star
        PatternFrom(12, 3, 8, 2) + "?" + PatternFrom(12, 3, 6, 1),      // a ?
        "*" + PatternFrom(5, 1, 0, 4),                                  // a leading star
    };
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE("pattern of " + std::to_string(pattern.size()) + " codes");
        using Hit = std::tuple<int32_t, int32_t, int32_t>;  // article, record start, hitStart
        std::vector<Hit> plain, cached;
        for (int withCache = 0; withCache < 2; ++withCache) {
            ResetFoldCache(&cache);
            FakeReader r;
            UseCorpus(r);
            r.cache = withCache ? &cache : nullptr;
            r.GoTo(1041);
            r.SetPattern(pattern);
            std::vector<Hit>& seen = withCache ? cached : plain;
            for (int k = 0; k < 12; ++k) {
                if (r.Search() != kSearchHit) break;
                seen.push_back(
                    Hit{r.Hit().first, RecordStart(r.Pane()->text, r.Hit().second), r.Hit().second});
            }
        }
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(cached, plain);
        // Onward in reading order from article 1041's top (records forward,
        // each record's codes downward); after a whole round the same again.
        auto key = [](const Hit& h) {
            return std::make_tuple((std::get<0>(h) - 1041 + 1050) % 1050, std::get<1>(h), -std::get<2>(h));
        };
        for (size_t k = 1; k < plain.size(); ++k) {
            const Hit& a = plain[k - 1];
            const Hit& b = plain[k];
            EXPECT_TRUE(key(b) > key(a) || b == plain[0])
                << std::get<0>(a) << ":" << std::get<2>(a) << " then " << std::get<0>(b) << ":"
                << std::get<2>(b);
        }
    }
    EXPECT_GT(cache.bytes, 0u);
}

TEST_F(SearchCorpusTest, FoldCacheAnswersForWholeArticles) {
    // For every article, the cache's answer equals FindInArticle's from 0.
    const std::vector<std::string> patterns = {PatternFrom(2, 2, 4, 3), "zq",
                                               PatternFrom(9, 1, 3, 1) + "*" + "b"};
    for (int32_t n = 1; n <= kLastArticle; ++n) {
        uint8_t* text = LoadArticle(n, nullptr);
        ASSERT_NE(text, nullptr) << n;
        FoldCacheStore(&cache, n, text);
        for (const std::string& p : patterns) {
            std::vector<uint8_t> pattern(p.begin(), p.end());
            pattern.push_back(0);
            int32_t length = 0;
            const bool hit = FindInArticle(text, 0, pattern.data(), &length) > 0;
            EXPECT_EQ(FoldCacheLookup(&cache, n, pattern.data()), hit ? FoldAnswer::kHit : FoldAnswer::kNoHit)
                << "article " << n;
        }
        PlainFree(text);
    }
}

}  // namespace
