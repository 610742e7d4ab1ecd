// The fold cache filled by worker threads over the sample corpus: they keep
// exactly what the walk keeps, the walk and Find All give the plain results
// whatever the workers' loads and allocations do, a stuck worker does not
// hold up the walk, and a reset in the middle of a fill stops it cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/resources.h"
#include "search/find_all.h"
#include "search_test_support.h"
#include "store/article_store.h"

namespace {

using search_test::FakeReader;

uint8_t* LoadAllButEveryThird(int32_t n, uint8_t* buffer) {
    return n % 3 == 0 ? nullptr : LoadArticleQuietly(n, buffer);
}
uint8_t* LoadNothing(int32_t, uint8_t*) {
    return nullptr;
}
// Fresh blocks, not the worker's buffer.
uint8_t* LoadIntoBlocks(int32_t n, uint8_t*) {
    return LoadArticleQuietly(n);
}

// Article 3 stays in its worker's hands until released.
std::atomic<bool> g_release{false};
std::atomic<bool> g_stuckEntered{false};
std::atomic<bool> g_stuckDone{false};
uint8_t* LoadStuckOnThree(int32_t n, uint8_t* buffer) {
    if (n == 3) {
        g_stuckEntered = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!g_release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        uint8_t* text = LoadArticleQuietly(n, buffer);
        g_stuckDone = true;
        return text;
    }
    return LoadArticleQuietly(n, buffer);
}

class FoldWorkersTest : public search_test::SearchWalkTest {
protected:
    void SetUp() override {
        if (!search_test::CorpusPresent()) GTEST_SKIP() << "no packed corpus in " KELVAR_CORPUS_DIR;
        SearchWalkTest::SetUp();
        UseResourceFolder(KELVAR_CORPUS_DIR);
        serial = std::make_unique<ArticleFoldCache>();
        workers = std::make_unique<ArticleFoldCache>();
        std::memset(serial.get(), 0, sizeof *serial);
        std::memset(workers.get(), 0, sizeof *workers);
        workers->fillLoader = LoadArticleQuietly;
        workers->fillWorkers = 3;
    }
    void TearDown() override {
        if (workers) ResetFoldCache(workers.get());
        if (serial) ResetFoldCache(serial.get());
        SetAllocFailFrom(0);
        SearchWalkTest::TearDown();
        UseDefaultResources();
    }
    static void WaitForFill(ArticleFoldCache* cache) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (FoldCacheFilling(cache) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(FoldCacheFilling(cache));
        FoldCacheStopFill(cache);
    }
    // Every article folded by the walk's own store.
    void FillSerially() {
        for (int32_t n = kFirstArticle; n <= kLastArticle; ++n) {
            uint8_t* text = LoadArticle(n, nullptr);
            ASSERT_NE(text, nullptr) << n;
            FoldCacheStore(serial.get(), n, text);
            PlainFree(text);
        }
    }
    // Every article the workers folded equals the walk's fold, none is left
    // claimed, and the byte count adds up; returns how many are folded.
    int ExpectFoldsMatch() {
        int folded = 0;
        size_t bytes = 0;
        for (int32_t n = kFirstArticle; n <= kLastArticle; ++n) {
            const uint8_t state = workers->state[n];
            EXPECT_TRUE(state == ArticleFoldCache::kFolded || state == ArticleFoldCache::kUnknown)
                << "article " << n << " state " << int(state);
            if (state != ArticleFoldCache::kFolded) continue;
            ++folded;
            bytes += workers->size[n];
            EXPECT_EQ(workers->size[n], serial->size[n]) << n;
            if (workers->size[n] == serial->size[n]) {
                EXPECT_EQ(std::memcmp(workers->folded[n], serial->folded[n], workers->size[n]), 0) << n;
            }
        }
        EXPECT_EQ(workers->bytes, bytes);
        return folded;
    }
    // Stored-order codes of a long record of article n, points left out.
    static std::string CodesOf(int32_t n, size_t back, size_t count) {
        uint8_t* text = LoadArticle(n, nullptr);
        std::string codes;
        for (const uint8_t* p = text; p && *p && codes.size() < 40;) {
            codes.clear();
            const uint8_t* c = p + 2;
            for (; *c; ++c)
                if (!SearchIgnored(*c)) codes.push_back(char(*c));
            p = c + 1;
        }
        PlainFree(text);
        if (codes.size() < back + count) return "";
        return codes.substr(codes.size() - back - count, count);
    }
    std::unique_ptr<ArticleFoldCache> serial, workers;
};

TEST_F(FoldWorkersTest, WorkersKeepWhatTheWalkKeeps) {
    FillSerially();
    FoldCacheBeginFill(workers.get(), 500);
    WaitForFill(workers.get());
    EXPECT_EQ(ExpectFoldsMatch(), kLastArticle);
    EXPECT_EQ(workers->bytes, serial->bytes);
}

// Search Again from chapter 1041 and Find All, with a cache the workers
// fill, against the plain walk without a cache.
TEST_F(FoldWorkersTest, WalkAndFindAllGiveThePlainResults) {
    const std::string common = CodesOf(1049, 5, 3);
    const std::string star = CodesOf(300, 30, 2) + "*" + CodesOf(300, 10, 2);
    const std::string any = CodesOf(12, 8, 2) + "?" + CodesOf(12, 6, 1);
    ASSERT_EQ(common.size(), 3u);
    const std::vector<std::string> patterns = {common, star, any, "*" + CodesOf(5, 0, 4), "zqzqz"};
    const FoldLoader loaders[] = {LoadArticleQuietly, LoadIntoBlocks, LoadAllButEveryThird, LoadNothing};
    using Hit = std::tuple<int32_t, int32_t>;
    auto walk = [](const std::string& pattern, int32_t fraction, ArticleFoldCache* cache) {
        FakeReader r;
        r.dc.recording = false;
        r.load = [](int32_t n) { return LoadArticle(n, nullptr); };
        r.cache = cache;
        r.fraction = fraction;
        r.GoTo(1041);
        r.SetPattern(pattern);
        std::vector<Hit> seen;
        for (int k = 0; k < 8 && r.Search() == kSearchHit; ++k)
            seen.push_back(Hit{r.Hit().first, r.Hit().second});
        return seen;
    };
    auto findAll = [](const std::string& pattern, int32_t fraction, ArticleFoldCache* cache) {
        uint8_t p[kSearchStringCapacity] = {};
        std::memcpy(p, pattern.data(), pattern.size());
        std::vector<FoundRow> rows;
        FindAllHits(
            p, fraction, cache, [](void*, int32_t n) { return LoadArticle(n, nullptr); }, nullptr, &rows);
        std::vector<Hit> hits;
        for (const FoundRow& row : rows) hits.push_back(Hit{row.hit.article, row.hit.hitStart});
        return hits;
    };
    for (const std::string& pattern : patterns) {
        for (int32_t fraction : {12, 1}) {
            const std::vector<Hit> plainWalk = walk(pattern, fraction, nullptr);
            const std::vector<Hit> plainAll = findAll(pattern, fraction, nullptr);
            for (size_t k = 0; k < std::size(loaders); ++k) {
                SCOPED_TRACE("pattern of " + std::to_string(pattern.size()) + " codes, fraction " +
                             std::to_string(fraction) + ", loader " + std::to_string(k));
                ResetFoldCache(workers.get());
                workers->fillLoader = loaders[k];
                EXPECT_EQ(walk(pattern, fraction, workers.get()), plainWalk);
                ResetFoldCache(workers.get());
                EXPECT_EQ(findAll(pattern, fraction, workers.get()), plainAll);
                // Once more over what the workers and the walk left.
                EXPECT_EQ(walk(pattern, fraction, workers.get()), plainWalk);
            }
        }
    }
}

TEST_F(FoldWorkersTest, FailedAllocationsOnWorkersLeaveTheRestToTheWalk) {
    FillSerially();
    for (long failFrom : {1L, 4L, 60L, 900L}) {
        SCOPED_TRACE("allocations fail from the " + std::to_string(failFrom) + "th");
        ResetFoldCache(workers.get());
        SetAllocFailFrom(failFrom);
        FoldCacheBeginFill(workers.get(), 1);
        WaitForFill(workers.get());
        SetAllocFailFrom(0);
        const int folded = ExpectFoldsMatch();
        EXPECT_LT(folded, kLastArticle);

        // The walk goes over every article (nothing is found) and folds what
        // the workers left; new workers may help.
        FakeReader r;
        r.dc.recording = false;
        r.load = [](int32_t n) { return LoadArticle(n, nullptr); };
        r.cache = workers.get();
        r.GoTo(1);
        r.SetPattern("zqzqz");
        EXPECT_EQ(r.Search(), kSearchNothing);
        WaitForFill(workers.get());
        for (int32_t n = 2; n <= kLastArticle; ++n)
            EXPECT_EQ(workers->state[n], ArticleFoldCache::kFolded) << n;
        ExpectFoldsMatch();
    }
}

TEST_F(FoldWorkersTest, AStuckWorkerDoesNotHoldUpTheWalk) {
    g_release = false;
    g_stuckEntered = false;
    g_stuckDone = false;
    workers->fillLoader = LoadStuckOnThree;
    workers->fillWorkers = 2;
    // The fill is under way, article 3 in a worker's hands, when the walk
    // from chapter 1 begins.
    FoldCacheBeginFill(workers.get(), 3);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!g_stuckEntered && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(g_stuckEntered);
    FakeReader r;
    r.dc.recording = false;
    r.load = [](int32_t n) { return LoadArticle(n, nullptr); };
    r.cache = workers.get();
    r.GoTo(1);
    r.SetPattern("zqzqz");
    EXPECT_EQ(r.Search(), kSearchNothing);
    // The walk ended while a worker still had article 3, and loaded it itself.
    EXPECT_FALSE(g_stuckDone);
    EXPECT_NE(std::find(r.loaded.begin(), r.loaded.end(), 3), r.loaded.end());
    g_release = true;
    WaitForFill(workers.get());
    EXPECT_TRUE(g_stuckDone);
    FillSerially();
    EXPECT_GE(ExpectFoldsMatch(), kLastArticle - 1);
}

TEST_F(FoldWorkersTest, AResetInTheMiddleOfAFillStopsIt) {
    FillSerially();
    FoldCacheBeginFill(workers.get(), 1);
    ResetFoldCache(workers.get());
    EXPECT_FALSE(FoldCacheFilling(workers.get()));
    EXPECT_EQ(workers->fill, nullptr);
    EXPECT_EQ(workers->bytes, 0u);
    for (int32_t n = kFirstArticle; n <= kLastArticle; ++n) EXPECT_EQ(workers->state[n], 0) << n;
    // The owner's settings stay: a new fill runs to the end.
    EXPECT_EQ(workers->fillLoader, LoadArticleQuietly);
    FoldCacheBeginFill(workers.get(), 1);
    WaitForFill(workers.get());
    EXPECT_EQ(ExpectFoldsMatch(), kLastArticle);
}

}  // namespace
