// The real packed corpus, read from its folder through the resources seam.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/alloc.h"
#include "store/article_records.h"
#include "store/article_store.h"
#include "base/resources.h"
#include "store_test_support.h"
#include "tests/corpus_known_sizes.h"

namespace {

std::string CorpusDir() {
    return KELVAR_CORPUS_DIR;
}

// One file, 32767.bin, stands for the whole corpus: if it opens, the tests run, and a folder that
// lacks other articles then fails them instead of skipping.
bool CorpusPresent() {
    std::FILE* f = std::fopen((CorpusDir() + "/32767.bin").c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

class CorpusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the sink and the resource folder stay as they
        // were and the test body does not run.
        if (!CorpusPresent()) GTEST_SKIP() << "no packed corpus in " << CorpusDir();
        store_test::Messages().clear();
        old_ = SetMessageSink(store_test::RecordMessage);
        UseResourceFolder(CorpusDir());
    }
    void TearDown() override {
        SetMessageSink(old_);
        UseDefaultResources();
    }
    MessageSink old_ = nullptr;
};

TEST_F(CorpusTest, KnownSizes) {
    corpus_test::ExpectKnownSizes();
}

TEST_F(CorpusTest, NumbersOutsideTheCorpus) {
    int code = 99;
    EXPECT_EQ(LoadArticle(1051, &code), nullptr);
    EXPECT_EQ(code, kNoResource);
    for (int number : {0, -5}) {
        // Numbers below 1 leave the code as it came, unlike 1051 above, whose id 2051 is looked up
        // and reported missing.
        code = 99;
        EXPECT_EQ(LoadArticle(number, &code), nullptr);
        EXPECT_EQ(code, 99);
    }
}

TEST_F(CorpusTest, EveryArticleDecodesIntoWellFormedRecords) {
    long records = 0;
    for (int n = kFirstArticle; n <= kLastArticle; ++n) {
        SCOPED_TRACE(n);
        ResourceBytes raw{};
        ASSERT_EQ(FindRcData(uint16_t(1000 + n), &raw), ResourceStatus::kFound);
        // storedSize is the resource size minus 6, and packed + trailer fill the rest.
        ASSERT_GE(raw.size, 14u);
        // Both lengths are big-endian: a 100-byte resource holds 94 in bytes 0 and 1, and 86 in
        // bytes 6 and 7.
        EXPECT_EQ((raw.bytes[0] << 8 | raw.bytes[1]) + 6u, raw.size);
        EXPECT_EQ((raw.bytes[6] << 8 | raw.bytes[7]) + 14u, raw.size);

        uint32_t length = 0;
        uint8_t* article = LoadArticleWithLength(n, nullptr, &length);
        ASSERT_NE(article, nullptr);
        // The extra byte is the zero that the loader writes just past the text.
        RecordWalker walker(article, length + 1);
        ArticleRecord r{};
        int count = 0;
        while (walker.Next(&r)) {
            if (count == 0) {
                EXPECT_EQ(r.flags, 0xD1);
                EXPECT_EQ(r.second, 0);
            }
            ++count;
        }
        EXPECT_TRUE(walker.ended());
        // Three zero bytes follow the last record's terminator.
        ASSERT_EQ(walker.position() + 3, length);
        // position() stays on the zero flags byte at length - 3, so these are the other two zeros.
        EXPECT_EQ(article[length - 2] | article[length - 1], 0);
        EXPECT_GE(count, 2);
        EXPECT_LE(count, 252);
        records += count;
        PlainFree(article);
    }
    // The exact total catches a record gained or lost in an article whose own count still lies
    // between 2 and 252.
    EXPECT_EQ(records, 51832);
    EXPECT_TRUE(store_test::Messages().empty());
}

}  // namespace
