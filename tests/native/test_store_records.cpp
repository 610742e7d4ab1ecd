/*
 * Walks small hand-made articles and checks where each record starts, what it holds and how the
 * walk ends. A record is a flags byte, a second byte and zero-terminated text, and flags of zero
 * close the article. Next fills one ArticleRecord per call until it returns false; ended() and
 * malformed() then tell a proper close from data that ran out. ForEachRecord does the same walk
 * with a callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/article_records.h"

namespace {

// Uses the recorded length, so the result shows whether the walker counted the text without its
// terminator.
std::string TextOf(const ArticleRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.text), r.length);
}

TEST(RecordWalk, VisitsEachRecordAndStopsAtFlagsZero) {
    const std::vector<uint8_t> article = {0xD1, 0x00, 'h',  'e', 'a',  'd', 0x00,  // heading
                                          0x81, 0x00, 0x00,                        // empty text
                                          0xB1, 0x40, 'x',  'y', 0x00,             // labelled
                                          0x00, 0x00,                              // end, spare zero
                                          0xB1, 0x00, 'z',  0x00};                 // never reached
    RecordWalker walker(article.data(), article.size());
    ArticleRecord r{};
    ASSERT_TRUE(walker.Next(&r));
    EXPECT_EQ(r.flags, 0xD1);
    EXPECT_EQ(r.second, 0x00);
    EXPECT_EQ(TextOf(r), "head");
    // Offsets count from the start of the article: the heading takes 2 + 4 + 1 bytes, so the next
    // record is at 7, the one after its 3 bytes at 10, and the end mark at 15.
    EXPECT_EQ(r.offset, 0u);
    ASSERT_TRUE(walker.Next(&r));
    EXPECT_EQ(r.flags, 0x81);
    EXPECT_EQ(r.length, 0u);
    EXPECT_EQ(r.text[0], 0);
    EXPECT_EQ(r.offset, 7u);
    ASSERT_TRUE(walker.Next(&r));
    EXPECT_EQ(r.second, 0x40);
    EXPECT_EQ(LabelLevel(r.second), 1);
    EXPECT_EQ(TextOf(r), "xy");
    EXPECT_EQ(r.offset, 10u);
    EXPECT_FALSE(walker.Next(&r));
    EXPECT_TRUE(walker.ended());
    EXPECT_FALSE(walker.malformed());
    EXPECT_EQ(walker.position(), 15u);
    EXPECT_FALSE(walker.Next(&r));  // stays ended
}

TEST(RecordWalk, TruncatedDataStopsInsideTheBuffer) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int records;
    };
    const Case cases[] = {
        {"no flags zero", {0xB1, 0x00, 'a', 0x00}, 1},
        {"unterminated text", {0xB1, 0x00, 'a', 0x00, 0xB1, 0x00, 'b', 'c'}, 1},
        {"flags only", {0xB1}, 0},
        {"flags and second only", {0xB1, 0x00}, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact-size heap copy: ASan reports any read past the end.
        std::vector<uint8_t> bytes(c.bytes);
        // An empty article arrives as a null pointer with size 0, which must count as malformed,
        // since no end mark was seen.
        RecordWalker walker(bytes.empty() ? nullptr : bytes.data(), bytes.size());
        ArticleRecord r{};
        int n = 0;
        while (walker.Next(&r)) ++n;
        EXPECT_EQ(n, c.records);
        EXPECT_TRUE(walker.malformed());
        EXPECT_FALSE(walker.ended());
    }
}

TEST(RecordWalk, ForEachRecordCanStopEarly) {
    const std::vector<uint8_t> article = {0xD1, 0x00, 'a', 0x00, 0x59, 0x00, 'b', 0x00, 0x00};
    std::string seen;
    // A callback that returns nothing cannot stop the walk; true means that the end mark was
    // reached.
    EXPECT_TRUE(
        ForEachRecord(article.data(), article.size(), [&](const ArticleRecord& r) { seen += TextOf(r); }));
    EXPECT_EQ(seen, "ab");
    int visits = 0;
    // The first visit makes ++visits < 1 false, which stops the walk and makes the result false,
    // just as a null article does.
    EXPECT_FALSE(
        ForEachRecord(article.data(), article.size(), [&](const ArticleRecord&) { return ++visits < 1; }));
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(ForEachRecord(nullptr, 10, [&](const ArticleRecord&) {}));
}

TEST(RecordFlags, RuleAndLevelHelpers) {
    EXPECT_TRUE(IsRuleRecord(0x07));
    // Bit 0x80 makes no difference to a rule record.
    EXPECT_TRUE(IsRuleRecord(0x87));
    EXPECT_FALSE(IsRuleRecord(0xB1));
    EXPECT_FALSE(IsRuleRecord(0xDC));
    // The level is the top two bits of the second byte: 0xC5 gives 3, 0x40 gives 1, and 0x3F has
    // neither bit and gives 0.
    EXPECT_EQ(LabelLevel(0xC5), 3);
    EXPECT_EQ(LabelLevel(0x3F), 0);
}

}  // namespace
