// The articles and the index as real RCDATA resources of this executable,
// found through FindResourceW by the store's default lookup.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "base/alloc.h"
#include "store/article_records.h"
#include "store/article_store.h"
#include "base/message.h"
#include "base/platform.h"
#include "base/resources.h"
#include "tests/corpus_known_sizes.h"

namespace {

// Loads every article and the index from the executable's own resources and checks that each
// decodes without a message. Each test starts from the default lookup and an empty message list;
// the sink that fills the list is installed once, in main, before any test runs.
std::vector<MessageRequest> g_messages;
int RecordMessage(const MessageRequest& request) {
    g_messages.push_back(request);
    return kMessageOk;
}

class Win32ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDefaultResources();
        g_messages.clear();
    }
};

TEST_F(Win32ResourcesTest, SeamReturnsTheModuleResourceInPlace) {
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(1001), MAKEINTRESOURCEW(10));
    ASSERT_NE(info, nullptr);
    ResourceBytes bytes{};
    ASSERT_EQ(FindRcData(1001, &bytes), ResourceStatus::kFound);
    EXPECT_EQ(bytes.size, SizeofResource(nullptr, info));
    // The same address, not a copy: the bytes lie in the loaded module and must not be freed.
    EXPECT_EQ(bytes.bytes, LockResource(LoadResource(nullptr, info)));
    EXPECT_EQ(FindRcData(2051, &bytes), ResourceStatus::kMissing);
}

TEST_F(Win32ResourcesTest, KnownSizes) {
    corpus_test::ExpectKnownSizes();
}

TEST_F(Win32ResourcesTest, AllResourcesDecode) {
    int decoded = 0;
    // The extra last pass stands for the index, whose number is not next in the article range.
    for (int n = kFirstArticle; n <= kLastArticle + 1; ++n) {
        const int number = n <= kLastArticle ? n : kIndexArticleNumber;
        SCOPED_TRACE(number);
        int code = 99;
        uint32_t length = 0;
        uint8_t* article = LoadArticleWithLength(number, &code, &length);
        ASSERT_NE(article, nullptr) << "code " << code;
        if (number != kIndexArticleNumber) {
            RecordWalker walker(article, length + 1);
            ArticleRecord r{};
            while (walker.Next(&r)) {
            }
            // Next returning false only stops the loop; ended() tells whether the records ran to
            // their proper end.
            EXPECT_TRUE(walker.ended());
        }
        // Each loaded article is a buffer the caller owns.
        PlainFree(article);
        ++decoded;
    }
    EXPECT_EQ(decoded, 1051);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(Win32ResourcesTest, NumbersOutsideTheCorpus) {
    int code = 99;
    EXPECT_EQ(LoadArticle(1051, &code), nullptr);
    EXPECT_EQ(code, kNoResource);
    for (int number : {0, -5}) {
        // 99 is a marker: numbers below 1 must leave the code untouched, while 1051 sets
        // kNoResource.
        code = 99;
        EXPECT_EQ(LoadArticle(number, &code), nullptr);
        EXPECT_EQ(code, 99);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A failing decode must be recorded, not block on a message box.
    SetMessageSink(RecordMessage);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
