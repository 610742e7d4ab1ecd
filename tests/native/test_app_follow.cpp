// The commentary following the text and Back and Forward, on the packed
// sample in text views over a FakeSurface: the lower pane's top comment
// after each move of the upper pane, its own scrolling left alone, a quoted
// line bringing its paragraph up, following off, and the places the jumps
// leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "app/follow.h"
#include "app/navigation.h"
#include "base/message.h"
#include "base/platform.h"
#include "base/resources.h"
#include "search/commentary_links.h"
#include "store/article_store.h"
#include "tests/support/fake_surface.h"
#include "view/line_geometry.h"
#include "view/text_view.h"

namespace {

class AppFollow : public ::testing::Test {
protected:
    void SetUp() override {
        std::FILE* f = std::fopen(KELVAR_CORPUS_DIR "/1008.bin", "rb");
        if (!f) GTEST_SKIP() << "no packed corpus in " KELVAR_CORPUS_DIR;
        std::fclose(f);
        UseResourceFolder(KELVAR_CORPUS_DIR);
        ResetSession(&s);
        oldSink = SetMessageSink([](const MessageRequest&) { return kMessageOk; });
        Rect upperRect{10, 35, 773, 310};
        Rect lowerRect{10, 317, 773, 594};
        s.upperView = CreateTextView(&surface, &upperRect, s.font, 100);
        s.lowerView = CreateTextView(&surface, &lowerRect, s.font, 100);
        ASSERT_NE(s.upperView, nullptr);
        ASSERT_NE(s.lowerView, nullptr);
        s.lesson = 7;
        LoadStartupPair(s);
        ASSERT_NE(s.links, nullptr);
        ASSERT_GT(s.links->links.size(), 10u);
    }
    void TearDown() override {
        SetMessageSink(oldSink);
        if (s.upperView) SaveAndReleaseSession(&s);
        UseDefaultResources();
    }
    int32_t UpperTop() const { return TopRecord(s.upperView, s.upperBytes, nullptr); }
    int32_t LowerTop() const { return TopRecord(s.lowerView, s.lowerBytes, nullptr); }
    bool LowerAtLastPage() const { return s.lowerView->firstRow >= s.lowerView->lastPageStart; }

    FakeSurface surface;
    ReaderSession s{};
    MessageSink oldSink = nullptr;
};

TEST_F(AppFollow, EveryMoveOfTheUpperPaneBringsItsFirstCommentUp) {
    int followed = 0;
    for (int step = 0; step < 40 && s.upperView->firstRow < s.upperView->lastPageStart; ++step) {
        ScrollTextView(s.upperView, 7, false, true);
        const int32_t before = s.lowerView->firstRow;
        const int32_t paragraph = UpperTop();
        const bool moved = FollowUpperPane(s);
        const CommentaryLink* link = FirstLinkAtOrBefore(*s.links, paragraph);
        if (!link) {
            EXPECT_FALSE(moved);
            continue;
        }
        ++followed;
        // The comment is on top, or the lower pane's last page shows it.
        if (!LowerAtLastPage()) {
            EXPECT_EQ(LowerTop(), link->line) << "step " << step;
        }
        EXPECT_EQ(s.lowerView->markStart, link->line + 2);
        EXPECT_EQ(s.lowerView->markEnd, link->lineEnd);
        EXPECT_GE(RowShowing(s.lowerView, link->lineEnd - 1), s.lowerView->firstRow);
        if (moved) {
            EXPECT_TRUE(s.lowerView->firstRow != before || s.lowerView->markStart != 0);
        }
    }
    EXPECT_GT(followed, 5);
}

TEST_F(AppFollow, TheLowerPanesOwnScrollingStandsUntilTheUpperPaneMovesOn) {
    // The start-up pair opens where it was left: that counts as followed.
    EXPECT_FALSE(FollowUpperPane(s));
    RestartFollowing(s);
    // Down to a paragraph that has a comment.
    while (!FirstLinkAtOrBefore(*s.links, UpperTop()) && s.upperView->firstRow < s.upperView->lastPageStart)
        ScrollTextView(s.upperView, 1, false, true);
    ASSERT_TRUE(FollowUpperPane(s));
    EXPECT_FALSE(FollowUpperPane(s));  // nothing moved: nothing to follow
    ScrollTextView(s.lowerView, 5, false, true);
    const uint16_t own = s.lowerView->firstRow;
    EXPECT_FALSE(FollowUpperPane(s));
    EXPECT_EQ(s.lowerView->firstRow, own);
    // A move inside the same top paragraph keeps it too; the next one follows.
    const int32_t paragraph = UpperTop();
    while (UpperTop() == paragraph && s.upperView->firstRow < s.upperView->lastPageStart) {
        ScrollTextView(s.upperView, 1, false, true);
        if (UpperTop() == paragraph) {
            EXPECT_FALSE(FollowUpperPane(s));
            EXPECT_EQ(s.lowerView->firstRow, own);
        }
    }
    ASSERT_NE(UpperTop(), paragraph);
    FollowUpperPane(s);
    EXPECT_EQ(s.lowerView->markStart, FirstLinkAtOrBefore(*s.links, UpperTop())->line + 2);
}

TEST_F(AppFollow, OffTheLowerPaneStaysAndNothingIsMarked) {
    s.flags |= kFlagNoFollow;
    RestartFollowing(s);
    ScrollTextView(s.lowerView, 3, false, true);
    for (int step = 0; step < 10; ++step) {
        ScrollTextView(s.upperView, 9, false, true);
        EXPECT_FALSE(FollowUpperPane(s));
        EXPECT_EQ(s.lowerView->firstRow, 3);
        EXPECT_EQ(s.lowerView->markEnd, 0);
    }
    const CommentaryLink& link = s.links->links[3];
    EXPECT_FALSE(FollowQuotedLine(s, link.line + 2));
    EXPECT_FALSE(CanGoBack(s.history));
    // On again: the next repaint follows at once.
    s.flags &= ~kFlagNoFollow;
    RestartFollowing(s);
    EXPECT_TRUE(FollowUpperPane(s));
}

TEST_F(AppFollow, AQuotedLineBringsItsParagraphUpWithTheQuotedWordsMarked) {
    const CommentaryLink* pick = nullptr;
    for (const CommentaryLink& l : s.links->links)
        if (l.words >= 2 && l.paragraph > 200) {
            pick = &l;
            break;
        }
    ASSERT_NE(pick, nullptr);
    const Place before = HerePlace(s);
    // Anywhere in the line: its first code and its last.
    for (int32_t at : {pick->line + 2, pick->lineEnd - 1}) {
        SetTopRow(s.upperView, 0);
        ASSERT_TRUE(FollowQuotedLine(s, at)) << at;
        if (s.upperView->firstRow < s.upperView->lastPageStart) {
            EXPECT_EQ(UpperTop(), pick->paragraph);
        }
        EXPECT_GE(RowShowing(s.upperView, pick->markStart), s.upperView->firstRow);
        EXPECT_EQ(s.upperView->markStart, pick->markStart);
        EXPECT_EQ(s.upperView->markEnd, pick->markEnd);
        EXPECT_EQ(s.lowerView->markStart, pick->line + 2);
        // The lower pane stays on the line clicked.
        EXPECT_FALSE(FollowUpperPane(s));
    }
    Place back{};
    ASSERT_TRUE(CanGoBack(s.history));
    // The second click left the same place as the first: kept once.
    ASSERT_TRUE(GoBack(&s.history, HerePlace(s), &back));
    EXPECT_TRUE(SamePlace(back, before));
    EXPECT_FALSE(CanGoBack(s.history));
    // A comment's own text, or a heading, is no quoted line.
    const CommentaryLink& first = s.links->links.front();
    EXPECT_FALSE(FollowQuotedLine(s, first.lineEnd + 3));
    EXPECT_FALSE(FollowQuotedLine(s, 0));
    EXPECT_FALSE(FollowQuotedLine(s, -1));
}

TEST_F(AppFollow, BackAndForwardReturnToTheChapterAndRowsAJumpLeft) {
    ScrollTextView(s.upperView, 12, false, true);
    ScrollTextView(s.lowerView, 4, false, true);
    const uint16_t upperRow = s.upperView->firstRow, lowerRow = s.lowerView->firstRow;
    const Place left = HerePlace(s);
    ASSERT_EQ(GoToArticle(s, 21), 0);
    ScrollTextView(s.upperView, 3, false, true);
    const Place there = HerePlace(s);
    EXPECT_EQ(GoToArticle(s, 2001), 1);  // a failed jump leaves no place
    ASSERT_TRUE(GoBackPlace(s));
    EXPECT_EQ(s.lesson, 7);
    EXPECT_EQ(s.upperView->firstRow, upperRow);
    EXPECT_EQ(s.lowerView->firstRow, lowerRow);
    EXPECT_TRUE(SamePlace(HerePlace(s), left));
    EXPECT_FALSE(FollowUpperPane(s));  // the lower pane stays where the place had it
    EXPECT_FALSE(GoBackPlace(s));
    ASSERT_TRUE(GoForwardPlace(s));
    EXPECT_TRUE(SamePlace(HerePlace(s), there));
    EXPECT_FALSE(GoForwardPlace(s));
    // Next and Previous are jumps too.
    NextArticle(s);
    EXPECT_EQ(s.lesson, 23);
    ASSERT_TRUE(GoBackPlace(s));
    EXPECT_TRUE(SamePlace(HerePlace(s), there));
}

TEST_F(AppFollow, AHitInTheCommentaryStaysInViewUntilTheUpperPaneMoves) {
    // A hit deep in the next pair's commentary: the pair is loaded for it.
    const SearchHit hit{10, true, 1500, 1504};
    TextView* view = LoadHitPair(s, hit);
    ASSERT_EQ(view, s.lowerView);
    PlaceHit(s, view, hit);
    const uint16_t row = s.lowerView->firstRow;
    ASSERT_GT(row, 0);
    EXPECT_FALSE(FollowUpperPane(s));
    EXPECT_EQ(s.lowerView->firstRow, row);
    // A hit in the chapter moves the upper pane, and the commentary follows.
    const SearchHit upper{9, false, 1500, 1504};
    PlaceHit(s, LoadHitPair(s, upper), upper);
    EXPECT_TRUE(FollowUpperPane(s));
}

TEST_F(AppFollow, ThePairsLinksAreMadeAtEveryLoad) {
    ASSERT_EQ(GoToArticle(s, 9), 0);
    ASSERT_NE(s.links, nullptr);
    CommentaryLinks fresh;
    ASSERT_EQ(BuildCommentaryLinks(s.upperView->text, s.upperBytes, s.lowerView->text, s.lowerBytes, &fresh),
              LinkResult::kDone);
    ASSERT_EQ(s.links->links.size(), fresh.links.size());
    for (size_t i = 0; i < fresh.links.size(); ++i)
        EXPECT_EQ(s.links->links[i].paragraph, fresh.links[i].paragraph);
}

TEST(AppFollowRecords, RecordHoldingFindsTheRecordAndItsPlace) {
    // heading, paragraph, rule-less empty record, end.
    const uint8_t text[] = {0xD1, 0, 'h', 0, 0xB1, 0, 'a', 'b', 0, 0x31, 0, 0, 0, 0, 0, 0};
    struct Case {
        int32_t offset, record, index;
    } cases[] = {{0, 0, 0},  {3, 0, 0},    {4, 4, 1},    {8, 4, 1},    {9, 9, 2},
                 {11, 9, 2}, {12, -1, -1}, {-1, -1, -1}, {400, -1, -1}};
    for (const Case& c : cases) {
        int32_t index = -1;
        EXPECT_EQ(RecordHolding(text, sizeof text, c.offset, &index), c.record) << c.offset;
        if (c.record >= 0) {
            EXPECT_EQ(index, c.index) << c.offset;
        }
    }
    EXPECT_EQ(RecordHolding(nullptr, 0, 0, nullptr), -1);
    EXPECT_EQ(RecordHolding(text, 5, 6, nullptr), -1);  // cut short: the record is not whole
}

}  // namespace
