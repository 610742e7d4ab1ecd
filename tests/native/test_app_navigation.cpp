// Moving between articles: wrap-around, the reload sentinel, failed loads and
// the start-up pair, on real text views over a FakeSurface.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "app/navigation.h"
#include "base/message.h"
#include "base/platform.h"
#include "base/resources.h"
#include "search/commentary_links.h"
#include "tests/support/fake_surface.h"
#include "view/line_geometry.h"
#include "view/text_view.h"

namespace {

// Decoded article n: a heading and enough paragraphs to scroll, its number
// spelled in the heading so the bytes differ from article to article.
std::vector<uint8_t> ArticleBytes(int n) {
    std::vector<uint8_t> a = {0xD1, 0};
    // The digits go in lowest first as letters from A, so 1049 is spelled JEAB.
    for (int v = n; v > 0; v /= 10) a.push_back(static_cast<uint8_t>(0x41 + v % 10));
    a.push_back(0);
    // Each paragraph record takes 43 bytes: two in front, 40 of text and a closing zero.
    // APlacedHitIsAtTheTopAndTheOnlyOneHighlighted computes its offset from this size.
    for (int p = 0; p < 30; ++p) {
        a.insert(a.end(), {0xB1, 0});
        for (int i = 0; i < 40; ++i)
            a.push_back(i % 6 == 5 ? 0x20 : static_cast<uint8_t>(0x41 + (p + i) % 20));
        a.push_back(0);
    }
    a.insert(a.end(), {0, 0, 0});
    return a;
}

// The resource: header, the bytes as literal runs of up to 8, trailer.
std::vector<uint8_t> Resource(const std::vector<uint8_t>& text) {
    std::vector<uint8_t> packed;
    // A run is its length and then its bytes, so 20 bytes of text become runs of 8, 8 and 4, 23
    // bytes packed. No matching is tried, which keeps the fixture independent of any packer.
    for (size_t i = 0; i < text.size(); i += 8) {
        size_t n = std::min<size_t>(8, text.size() - i);
        packed.push_back(static_cast<uint8_t>(n));
        packed.insert(packed.end(), text.begin() + i, text.begin() + i + n);
    }
    // Counts the two length fields, the packed bytes and the trailer, but not the six header bytes
    // before them.
    size_t stored = 4 + packed.size() + 4;
    const uint8_t header[10] = {uint8_t(stored >> 8),
                                uint8_t(stored),
                                0,
                                1,
                                0,
                                1,
                                uint8_t(packed.size() >> 8),
                                uint8_t(packed.size()),
                                uint8_t(text.size() >> 8),
                                uint8_t(text.size())};
    std::vector<uint8_t> r(header, header + 10);
    for (uint8_t b : packed) r.push_back(b);
    r.resize(r.size() + 4, 0);
    return r;
}

// What the session's hooks and the message sink have reported. Tests assign a fresh Recorder to
// the fixture's rec after their setup moves, so that only the calls under test are counted.
struct Recorder {
    std::vector<uint32_t> repaints;
    int barUpdates = 0;
    int articleChanges = 0;
    std::vector<MessageRequest> messages;
};
// The hooks and the sink capture nothing and reach the running test's Recorder through this
// pointer. It is set from SetUp to TearDown only.
Recorder* g_rec = nullptr;

// A made-up address that is only compared, never read through: the repaint hook and the message
// owner must hand back this very value.
void* const kWindow = reinterpret_cast<void*>(0x1234);

// A session with two real text views, numbered articles from fixtures and hooks that only record.
// No article is loaded in SetUp, so both panes are empty until a test makes its first move.
class AppNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSession(&s);
        g_rec = &rec;
        SessionHooks& hooks = s.hooks;
        hooks.context = kWindow;
        hooks.owner = kWindow;
        hooks.repaint = [](void* w, uint32_t flags) {
            EXPECT_EQ(w, kWindow);
            g_rec->repaints.push_back(flags);
        };
        hooks.updateBothBars = [](void*) { g_rec->barUpdates++; };
        hooks.articleChanged = [](void*) { g_rec->articleChanges++; };
        oldSink = SetMessageSink([](const MessageRequest& m) {
            g_rec->messages.push_back(m);
            return kMessageOk;
        });
        // 1 to 9 serve the ordinary steps, 1049 and 1050 the last pair for wrapping. The numbers
        // between are absent on purpose, so a move there fails.
        Stock({1, 2, 3, 4, 5, 6, 7, 8, 9, 1049, 1050});
        Rect upperRect{10, 35, 773, 310};
        Rect lowerRect{10, 317, 773, 594};
        s.upperView = CreateTextView(&surface, &upperRect, s.font, 100);
        s.lowerView = CreateTextView(&surface, &lowerRect, s.font, 100);
        ASSERT_NE(s.upperView, nullptr);
        ASSERT_NE(s.lowerView, nullptr);
    }
    void TearDown() override {
        DestroyTextView(s.upperView, true);
        DestroyTextView(s.lowerView, true);
        delete s.links;  // made at each load
        SetMessageSink(oldSink);
        UseDefaultResources();
        // Cleared last, after the old sink is back, so no message can reach the recording sink
        // with a null pointer.
        g_rec = nullptr;
    }
    // Article n is stored under resource id 1000 + n, and an entry in special replaces the
    // generated bytes of the same number. Tests call this again in mid-test to take articles away,
    // so the new set has to replace the old one entirely.
    void Stock(std::initializer_list<int> numbers, std::map<int, std::vector<uint8_t>> special = {}) {
        std::map<uint16_t, std::vector<uint8_t>> fixtures;
        for (int n : numbers) fixtures[static_cast<uint16_t>(1000 + n)] = Resource(ArticleBytes(n));
        for (auto& [n, text] : special) fixtures[static_cast<uint16_t>(1000 + n)] = Resource(text);
        UseResourceFixtures(fixtures);
    }
    // Compares the pane's decoded text with the generated bytes, so it checks the unpacking too.
    // An empty pane shows nothing and gives false.
    static bool Shows(const TextView* view, int n) {
        if (!view->text) return false;
        std::vector<uint8_t> want = ArticleBytes(n);
        return std::memcmp(view->text, want.data(), want.size()) == 0;
    }
    // Both panes at article n and n + 1, first rows 0.
    void ExpectPair(int n) {
        EXPECT_EQ(s.lesson, n);
        EXPECT_TRUE(Shows(s.upperView, n)) << "upper pane, article " << n;
        EXPECT_TRUE(Shows(s.lowerView, n + 1)) << "lower pane, article " << n + 1;
        EXPECT_EQ(s.upperView->firstRow, 0);
        EXPECT_EQ(s.lowerView->firstRow, 0);
    }

    FakeSurface surface;
    Recorder rec;
    ReaderSession s{};
    MessageSink oldSink = nullptr;
};

// A step past 1050 lands on 1 whichever way it went: 2000 - 2 is 1998, still past the end, so it
// gives 1 as 2000 + 2 does. A step below 1 lands on 1049, the last odd chapter, also from the even
// 2.
TEST(AppNavigationRules, StepTargetWrapsToOddChapters) {
    struct Case {
        int32_t current, delta, target;
    } cases[] = {{7, 2, 9},    {7, -2, 5},    {1049, 2, 1}, {1, -2, 1049},
                 {2000, 2, 1}, {2000, -2, 1}, {1050, 2, 1}, {2, -2, 1049}};
    for (const Case& c : cases) EXPECT_EQ(StepTarget(c.current, c.delta), c.target) << c.current << c.delta;
}

TEST(AppNavigationRules, SetCurrentArticleResetsTheStartRowOnlyOnChange) {
    ReaderSession s;
    ResetSession(&s);
    // 40 is a marker: where it survives a call, that call did not count as a change of article.
    s.lastPosition = 40;
    SetCurrentArticle(s, 0);  // 0 becomes 1, the stored row does not survive
    EXPECT_EQ(s.lesson, 1);
    EXPECT_EQ(s.lastPosition, 0);
    s.lastPosition = 40;
    SetCurrentArticle(s, 0);  // already non-zero
    SetCurrentArticle(s, 1);  // already current
    EXPECT_EQ(s.lesson, 1);
    EXPECT_EQ(s.lastPosition, 40);
    SetCurrentArticle(s, 7);
    EXPECT_EQ(s.lesson, 7);
    EXPECT_EQ(s.lastPosition, 0);
}

TEST_F(AppNavigation, NextAndPreviousLoadThePairAndRepaint) {
    s.lesson = 5;
    ASSERT_EQ(GoToArticle(s, 5), 0);
    ExpectPair(5);
    // Rows away from 0, so that ExpectPair after the step shows that the load put both back to the
    // top.
    s.upperView->firstRow = 5;
    s.lowerView->firstRow = 3;
    NextArticle(s);
    ExpectPair(7);
    PreviousArticle(s);
    PreviousArticle(s);
    ExpectPair(3);
    // One full repaint for each of the four moves: the first GoToArticle and the three steps.
    EXPECT_EQ(rec.repaints, (std::vector<uint32_t>{0x1FF, 0x1FF, 0x1FF, 0x1FF}));
    EXPECT_EQ(rec.articleChanges, 4);
    EXPECT_TRUE(rec.messages.empty());
}

// The lesson is set without loading it, so the first step starts from empty panes. 1049 + 2 wraps
// to 1, and 1 - 2 wraps back to 1049.
TEST_F(AppNavigation, WrapsAtBothEnds) {
    s.lesson = 1049;
    NextArticle(s);
    ExpectPair(1);
    PreviousArticle(s);
    ExpectPair(1049);
}

TEST_F(AppNavigation, MissingUpperArticleUndoesTheMoveSilently) {
    Stock({7, 8});
    s.lesson = 7;
    ASSERT_EQ(GoToArticle(s, 7), 0);
    s.upperView->firstRow = 4;
    rec = Recorder{};
    // The buffers' addresses are kept, since equal bytes alone could not tell an untouched pane
    // from one loaded again.
    uint8_t* upperText = s.upperView->text;
    uint8_t* lowerText = s.lowerView->text;
    EXPECT_EQ(GoToArticle(s, 9), 1);
    // Steps from 7 to the same missing 9, so the step has to leave the lesson at 7 as the direct
    // jump does.
    NextArticle(s);
    EXPECT_EQ(s.lesson, 7);
    EXPECT_EQ(s.upperView->text, upperText);
    EXPECT_EQ(s.lowerView->text, lowerText);
    EXPECT_EQ(s.upperView->firstRow, 4);
    EXPECT_TRUE(rec.repaints.empty());
    EXPECT_EQ(rec.articleChanges, 0);
    EXPECT_TRUE(rec.messages.empty());
    // Numbers with no article behind them, including ones whose resource id
    // would pass 16 bits, fail the same way.
    EXPECT_EQ(GoToArticle(s, 1051), 1);
    EXPECT_EQ(GoToArticle(s, 31767), 1);
    // 1000 + 65535 is 66535, which would be 999 if cut to 16 bits.
    EXPECT_EQ(GoToArticle(s, 65535), 1);
    EXPECT_EQ(s.lesson, 7);
}

// Unlike a missing chapter, a missing commentary does not undo the move: it returns 0 and repaints
// once, with a warning. The lower pane then still shows 8, from the pair before.
TEST_F(AppNavigation, MissingLowerArticleWarnsAndKeepsTheOldCommentary) {
    Stock({7, 8, 9});
    s.lesson = 7;
    ASSERT_EQ(GoToArticle(s, 7), 0);
    rec = Recorder{};
    EXPECT_EQ(GoToArticle(s, 9), 0);
    EXPECT_TRUE(Shows(s.upperView, 9));
    EXPECT_TRUE(Shows(s.lowerView, 8));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, u"Resource not found");
    EXPECT_EQ(rec.messages[0].caption, u"Error");
    EXPECT_EQ(rec.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(rec.messages[0].owner, kWindow);
    EXPECT_EQ(rec.repaints, std::vector<uint32_t>{0x1FF});
}

// The sentinel names no article: the chapter loaded is the one already in s.lesson. The lower pane
// keeps its buffer and its row, here article 4 at row 2 under chapter 5.
TEST_F(AppNavigation, ReloadSentinelLeavesTheLowerPane) {
    s.lesson = 3;
    ASSERT_EQ(GoToArticle(s, 3), 0);
    s.upperView->firstRow = 6;
    s.lowerView->firstRow = 2;
    uint8_t* lowerText = s.lowerView->text;
    s.lesson = 5;  // the search makes the chapter current itself
    ASSERT_EQ(GoToArticle(s, kReloadSentinel), 0);
    EXPECT_TRUE(Shows(s.upperView, 5));
    EXPECT_EQ(s.upperView->firstRow, 0);
    EXPECT_EQ(s.lowerView->text, lowerText);
    EXPECT_EQ(s.lowerView->firstRow, 2);
}

// The same number is no shortcut: both panes are loaded again and lose their rows.
TEST_F(AppNavigation, GoingToTheCurrentArticleReloadsAtRowZero) {
    s.lesson = 7;
    ASSERT_EQ(GoToArticle(s, 7), 0);
    s.upperView->firstRow = 9;
    s.lowerView->firstRow = 9;
    ASSERT_EQ(GoToArticle(s, 7), 0);
    ExpectPair(7);
}

TEST_F(AppNavigation, StartupPairUsesTheSavedRows) {
    s.lesson = 3;
    s.lastPosition = 12;
    s.bottomLastPosition = 7;
    LoadStartupPair(s);
    EXPECT_TRUE(Shows(s.upperView, 3));
    EXPECT_TRUE(Shows(s.lowerView, 4));
    EXPECT_EQ(s.upperView->firstRow, 12);
    EXPECT_EQ(s.lowerView->firstRow, 7);
    // The start-up load updates the scroll bars once but asks for no repaint, unlike GoToArticle.
    EXPECT_EQ(rec.barUpdates, 1);
    EXPECT_TRUE(rec.repaints.empty());
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(AppNavigation, StoredArticle2000FailsAtStartupThenStepsToOne) {
    s.lesson = 2000;
    LoadStartupPair(s);
    EXPECT_EQ(s.upperView->text, nullptr);
    EXPECT_EQ(s.lowerView->text, nullptr);
    EXPECT_EQ(rec.barUpdates, 0);
    // One message, although neither pane could be filled.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, u"Resource not found");
    EXPECT_EQ(rec.messages[0].owner, kWindow);
    NextArticle(s);
    ExpectPair(1);
    // Set again by hand, because the step before had made 1 current. 2000 - 2 is still past the
    // end, so Previous gives 1 too.
    s.lesson = 2000;
    PreviousArticle(s);
    ExpectPair(1);
}

TEST_F(AppNavigation, UnusableArticleIsReleasedNotLeaked) {
    // First record's flags 0: the layout refuses it and the text stays ours.
    Stock({7, 8}, {{9, {0, 0, 0, 0}}});
    s.lesson = 7;
    ASSERT_EQ(GoToArticle(s, 7), 0);
    TextView* upper = s.upperView;
    TextView* lower = s.lowerView;
    // Row 2 must be a position the panes can really have, or keeping it would prove nothing.
    ASSERT_GT(upper->lastPageStart, 2);
    ASSERT_GT(lower->lastPageStart, 2);
    const uint16_t upperRows = upper->rowCount, upperLast = upper->lastPageStart;
    const uint16_t lowerRows = lower->rowCount, lowerLast = lower->lastPageStart;
    upper->firstRow = 2;
    lower->firstRow = 2;
    // A chapter the layout refuses is a failed move, like a missing one:
    // the pane keeps its article, its position and its scroll range.
    EXPECT_EQ(GoToArticle(s, 9), 1);
    EXPECT_EQ(s.lesson, 7);
    EXPECT_TRUE(Shows(upper, 7));
    EXPECT_EQ(upper->firstRow, 2);
    EXPECT_EQ(upper->rowCount, upperRows);
    EXPECT_EQ(upper->lastPageStart, upperLast);
    // A refused commentary leaves the old one where it was; the buffer is
    // freed either way.
    Stock({9}, {{10, {0x81, 0, 0, 0, 0, 0}}});
    EXPECT_EQ(GoToArticle(s, 9), 0);
    EXPECT_TRUE(Shows(upper, 9));
    // Article 8 is no longer among the fixtures, so these bytes can only be the old buffer.
    EXPECT_TRUE(Shows(lower, 8));
    EXPECT_EQ(lower->firstRow, 2);
    EXPECT_EQ(lower->rowCount, lowerRows);
    EXPECT_EQ(lower->lastPageStart, lowerLast);
}

// With quitting set, each of the four ways to load returns without touching the lesson or the
// panes; GoToArticle reports it as a failed move.
TEST_F(AppNavigation, NothingMovesAfterSaveAndQuit) {
    s.lesson = 7;
    s.quitting = true;
    EXPECT_EQ(GoToArticle(s, 9), 1);
    NextArticle(s);
    LoadStartupPair(s);
    LoadLowerArticle(s);
    EXPECT_EQ(s.lesson, 7);
    EXPECT_EQ(s.upperView->text, nullptr);
    EXPECT_TRUE(rec.repaints.empty());
    s.quitting = false;
}

}  // namespace

namespace {

// A search hit brings its pair in without a repaint or a move notice (the
// hit's own repaint draws it), or finds it shown already.
TEST_F(AppNavigation, AHitsPairComesInWithoutARepaint) {
    struct Case {
        const char* what;
        uint16_t lesson;  // the pair shown before
        SearchHit hit;
        int pairAfter;  // 0: the hit cannot be shown
        bool lower;     // the pane returned
        bool loaded;    // the panes were loaded again
    };
    // The pane follows from the pair shown, not from the article being odd or even: with pair 4
    // shown, article 5 is in the lower pane and nothing is loaded. Otherwise the hit's own chapter
    // is loaded, so commentary 8 brings in pair 7. Both 2000 and 1041 have no fixture and must
    // leave the old pair.
    const Case cases[] = {
        {"the commentary shown", 3, {4, true, 10, 12}, 3, true, false},
        {"the chapter shown", 3, {3, false, 10, 12}, 3, false, false},
        {"another chapter", 3, {7, false, 10, 12}, 7, false, true},
        {"another commentary", 3, {8, true, 10, 12}, 7, true, true},
        {"a stored even pair keeps its lower pane", 4, {5, true, 10, 12}, 4, true, false},
        {"past the text", 3, {2000, false, 10, 12}, 0, false, false},
        {"an article without a resource", 3, {1041, false, 10, 12}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(GoToArticle(s, c.lesson), 0);
        const uint8_t* upperText = s.upperView->text;
        // Drops the repaint and the move notice of the GoToArticle above, so that whatever is
        // recorded next comes from LoadHitPair.
        rec = Recorder{};
        TextView* view = LoadHitPair(s, c.hit);
        EXPECT_TRUE(rec.repaints.empty());
        EXPECT_EQ(rec.articleChanges, 0);
        if (c.pairAfter == 0) {
            EXPECT_EQ(view, nullptr);
            EXPECT_EQ(s.lesson, c.lesson);
            EXPECT_EQ(s.upperView->text, upperText);
            continue;
        }
        EXPECT_EQ(view, c.lower ? s.lowerView : s.upperView);
        EXPECT_EQ(s.lesson, c.pairAfter);
        // A new address for the upper text means the pair was loaded again.
        EXPECT_EQ(s.upperView->text != upperText, c.loaded);
        if (c.loaded) ExpectPair(c.pairAfter);
    }
}

TEST_F(AppNavigation, APlacedHitIsAtTheTopAndTheOnlyOneHighlighted) {
    ASSERT_EQ(GoToArticle(s, 3), 0);
    // An old hit in the other pane, which PlaceHit has to clear.
    SetHitSpan(s.upperView, 10, 12);
    // Paragraph 20 of article 4: far below the first page.
    const int32_t at = 5 + 20 * 43 + 2 + 3;
    TextView* view = LoadHitPair(s, SearchHit{4, true, uint16_t(at), uint16_t(at + 2)});
    ASSERT_EQ(view, s.lowerView);
    PlaceHit(s, view, SearchHit{4, true, uint16_t(at), uint16_t(at + 2)});
    EXPECT_EQ(s.upperView->hitStart | s.upperView->hitEnd, 0);
    EXPECT_EQ(s.lowerView->hitStart, at);
    EXPECT_EQ(s.lowerView->hitEnd, at + 2);
    EXPECT_GT(s.lowerView->firstRow, 0);
    // at + 1 is the last code of the hit, and it is the line holding this one that goes to the
    // top.
    EXPECT_EQ(LineShowing(s.lowerView, at + 1), TopLine(s.lowerView));
    EXPECT_EQ(rec.repaints.size(), 1u);  // GoToArticle's own
}

}  // namespace
