/*
 * Feeds hand-built resources to the article loaders and checks the text, the failure code and the
 * messages that come out. A fixture map stands in for the resource lookup; the loader turns a
 * number into an id, checks the header and hands the packed bytes to the decoder. Success returns
 * a zero-terminated block that the caller frees with PlainFree and leaves the code alone. The
 * message sink, the allocation countdown and the resource source outlive a test, so the fixture
 * puts them back after each one.
 */
#include <gtest/gtest.h>

#include "app/navigation.h"

#include <map>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "store/article_store.h"
#include "base/resources.h"
#include "store_test_support.h"

using store_test::BackRef;
using store_test::Cat;
using store_test::MakeResource;
using store_test::Messages;

namespace {

class LoadArticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Messages().clear();
        old_ = SetMessageSink(store_test::RecordMessage);
    }
    void TearDown() override {
        SetMessageSink(old_);
        // Zero disarms the countdown, so a failure armed by one test cannot hit an allocation in
        // the next.
        SetAllocFailAfter(0);
        UseDefaultResources();
    }
    MessageSink old_ = nullptr;
};

// Two records and the end: flags 0x81 needs a literal run, the second record
// is a back-reference to the first.
const std::vector<uint8_t> kPacked = Cat({{0x02, 0x81, 0x00, 'a', 0xE2, 0x00}, BackRef(6, 6), {0x00, 0x00}});
// Decoding kPacked gives this: 0x02 copies 0x81 and 0x00, then come 'a', a space with 'b' from
// 0xE2, and a zero, 6 bytes in all. The reference repeats those 6 and two zeros make 14. The
// explicit length keeps the embedded zeros, and the pieces are split because a hex escape would
// swallow a following 'a'.
const std::string kText(
    "\x81\x00"
    "a b\x00"
    "\x81\x00"
    "a b\x00"
    "\x00\x00",
    14);

TEST_F(LoadArticleTest, DecodesTheResourceOfIdNumberPlus1000) {
    UseResourceFixtures({{1001, MakeResource(kPacked, uint16_t(kText.size()))},
                         {32767, MakeResource(Cat({{'i'}, BackRef(1, 3)}), 4, 1, -1, -1)}});
    int code = 99;
    uint32_t length = 0;
    uint8_t* article = LoadArticleWithLength(1, &code, &length);
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(length, kText.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(article), length), kText);
    // Two zero bytes past the counted length belong to the block, so a record walk that runs off
    // the text meets an end mark.
    EXPECT_EQ(article[length], 0);
    EXPECT_EQ(article[length + 1], 0);
    // Success does not write the code; a caller must test the pointer, not the code.
    EXPECT_EQ(code, 99);
    PlainFree(article);

    article = LoadArticle(kIndexArticleNumber, &code);
    ASSERT_NE(article, nullptr);
    // 'i' and a reference of distance 1, length 3 make four letters; the fifth byte compared is
    // the terminator after them.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(article), 5), std::string("iiii\0", 5));
    PlainFree(article);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LoadArticleTest, NumbersBelowOneAreRefusedWithoutLookingUp) {
    // Fixtures at the ids those numbers would map to must not be reached.
    UseResourceFixtures({{1000, MakeResource(kPacked, uint16_t(kText.size()))},
                         {995, MakeResource(kPacked, uint16_t(kText.size()))}});
    // -1000 would map to id 0, which has no fixture. A lookup there would set kNoResource, so a
    // code still at 99 shows that the number was refused before it.
    for (int number : {0, -5, -1000}) {
        int code = 99;
        EXPECT_EQ(LoadArticle(number, &code), nullptr);
        EXPECT_EQ(code, 99);
    }
}

TEST_F(LoadArticleTest, IdIsTakenAsSixteenBits) {
    UseResourceFixtures({{1001, MakeResource(kPacked, uint16_t(kText.size()))}});
    // 65537 + 1000 is 66537, which wraps to 1001 in sixteen bits and so finds article 1.
    uint8_t* article = LoadArticle(65536 + 1, nullptr);
    ASSERT_NE(article, nullptr);
    PlainFree(article);
}

struct FailCase {
    const char* name;
    std::vector<uint8_t> resource;
    int code;
};

// An empty resource counts as a failed load, while one that has bytes but too few, or impossible
// lengths, is a bad header. A zero text length has a code of its own, though the rest of that
// header is good.
TEST_F(LoadArticleTest, HeaderFailuresAreSilent) {
    const FailCase cases[] = {
        {"empty resource", {}, kLoadFailed},
        {"shorter than the header", {0x00, 0x09, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00}, kBadHeader},
        {"one byte", {0x00}, kBadHeader},
        {"storedSize 4", MakeResource(kPacked, 14, 1, 4), kBadHeader},
        {"storedSize 0", MakeResource(kPacked, 14, 1, 0), kBadHeader},
        {"packedLength 0", MakeResource(kPacked, 14, 1, -1, 0), kBadHeader},
        {"textLength 0", MakeResource(kPacked, 0), kNoTextLength},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseResourceFixtures({{1001, c.resource}});
        // The code is reset for each case, so a value left by the case before cannot pass for this
        // one's.
        int code = 99;
        EXPECT_EQ(LoadArticle(1, &code), nullptr);
        EXPECT_EQ(code, c.code);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LoadArticleTest, MissingUnloadableAndOutOfMemory) {
    UseResourceFixtures({{1001, MakeResource(kPacked, uint16_t(kText.size()))}});
    int code = 99;
    EXPECT_EQ(LoadArticle(1051, &code), nullptr);
    EXPECT_EQ(code, kNoResource);
    // The code location is optional: a failure with nowhere to report must still just return null.
    EXPECT_EQ(LoadArticle(1051, nullptr), nullptr);

    // The countdown makes the next allocation fail. Article 1 is sound, so the failure can come
    // from memory alone.
    SetAllocFailAfter(1);
    code = 99;
    EXPECT_EQ(LoadArticle(1, &code), nullptr);
    EXPECT_EQ(code, kLoadFailed);

    // A resource that exists but cannot be loaded shares kLoadFailed with lack of memory;
    // kNoResource is kept for an id that is not there.
    SetResourceLookup([](uint16_t, ResourceBytes*) { return ResourceStatus::kUnloadable; });
    code = 99;
    EXPECT_EQ(LoadArticle(1, &code), nullptr);
    EXPECT_EQ(code, kLoadFailed);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LoadArticleTest, PackedLengthIsClampedToTheResourceBytes) {
    // The header claims far more packed bytes than the resource holds (and
    // there is no trailer): decoding uses only the bytes that are there.
    const std::vector<uint8_t> packed = {'a', 'b', 'c'};
    // Article 1 asks for 3 bytes and has 3, so the false length does no harm. Article 2 asks for 4
    // from the same 3 bytes, and article 3 opens a run of 4 with two bytes left, so both come out
    // short.
    UseResourceFixtures({{1001, MakeResource(packed, 3, 1, -1, 60000, false)},
                         {1002, MakeResource(packed, 4, 2, -1, 60000, false)},
                         {1003, MakeResource({0x04, 'a', 'b'}, 4, 3, -1, 5, false)}});
    int code = 99;
    uint8_t* article = LoadArticle(1, &code);
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(article), 3), "abc");
    PlainFree(article);
    EXPECT_TRUE(Messages().empty());

    for (int number : {2, 3}) {
        SCOPED_TRACE(number);
        Messages().clear();
        code = 99;
        EXPECT_EQ(LoadArticle(number, &code), nullptr);
        EXPECT_EQ(code, kShortOutput);
        EXPECT_TRUE(Messages().empty());
    }
}

// The store reports a stream that does not decode; the reader's own load
// tells the user, once, and says nothing of a missing article (its callers
// warn "Resource not found" where that is due).
TEST_F(LoadArticleTest, AShortStreamIsReportedAndTheReadersLoadTellsIt) {
    // The header promises 3 bytes of text and the stream yields 2.
    UseResourceFixtures({{1001, MakeResource({'a', 'b'}, 3)}});
    int code = 99;
    EXPECT_EQ(LoadArticle(1, &code), nullptr);
    EXPECT_EQ(code, kShortOutput);
    EXPECT_TRUE(Messages().empty());

    // The same stream as above, so the one message comes from this wrapper and not from the load
    // beneath it.
    EXPECT_EQ(LoadArticleTelling(1), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, u"UnCompress() buffer error!");
    EXPECT_TRUE(Messages()[0].caption.empty());
    EXPECT_EQ(Messages()[0].owner, nullptr);
    Messages().clear();
    EXPECT_EQ(LoadArticleTelling(5), nullptr);  // no such resource
    EXPECT_EQ(LoadArticleTelling(0), nullptr);
    EXPECT_TRUE(Messages().empty());
}

// The workers' load: the same text, into a buffer of theirs when they give
// one, and nothing shown.
TEST_F(LoadArticleTest, QuietLoadShowsNoMessage) {
    UseResourceFixtures(
        {{1001, MakeResource({'a', 'b'}, 3)}, {1002, MakeResource(kPacked, uint16_t(kText.size()))}});
    // The 0xEE fill shows that the zeros checked after the text were written by the load and were
    // not there before.
    std::vector<uint8_t> buffer(kArticleBufferBytes, 0xEE);
    for (uint8_t* into : {static_cast<uint8_t*>(nullptr), buffer.data()}) {
        SCOPED_TRACE(into ? "into a buffer" : "into a block of its own");
        // Article 1 fails in decoding and article 3 in lookup; the good load that follows must
        // work in the same buffer after both.
        EXPECT_EQ(LoadArticleQuietly(1, into), nullptr);
        EXPECT_EQ(LoadArticleQuietly(3, into), nullptr);
        uint8_t* article = LoadArticleQuietly(2, into);
        ASSERT_NE(article, nullptr);
        if (into) {
            EXPECT_EQ(article, into);
        }
        // Three zeros beyond the text are part of the promise, so a caller's buffer needs room for
        // them too.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(article), kText.size() + 3),
                  kText + std::string(3, '\0'));
        // A block made by the load is the caller's to free; the vector owns the other one.
        if (!into) PlainFree(article);
    }
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
