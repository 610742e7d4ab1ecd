// The walk over the articles on small made-up texts: its order and rules,
// where a hit lands, where Search Again goes on, and the banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "layout_test_support.h"
#include "search_test_support.h"

namespace {

using layout_test::Rec;
using search_test::FakeReader;
using search_test::SearchWalkTest;
using search_test::Shown;

constexpr uint8_t kHeading = 0xD1;
constexpr uint8_t kPara = 0xB1;
constexpr int32_t kParaText = 8;  // after the heading "cdc": the second record's text

// 1,050 articles: a heading and one paragraph of b's; extra[n] replaces the
// paragraphs of article n.
struct MadeUpText {
    std::map<int32_t, std::vector<Rec>> extra;
    std::vector<int32_t> missing;

    uint8_t* Load(int32_t n) const {
        if (n < 1 || n > 1050) return nullptr;
        if (std::find(missing.begin(), missing.end(), n) != missing.end()) return nullptr;
        std::vector<Rec> records{{kHeading, 0, "cdc"}};
        auto it = extra.find(n);
        if (it != extra.end())
            records.insert(records.end(), it->second.begin(), it->second.end());
        else
            records.push_back({kPara, 0, "bbbb bbb"});
        return layout_test::Owned(records);
    }
};

std::vector<int32_t> Range(int32_t from, int32_t to, int32_t step = 1) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; i += step) v.push_back(i);
    return v;
}

std::vector<int32_t> Cat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class WalkTest : public SearchWalkTest {
protected:
    void Use(FakeReader& r) {
        r.load = [this](int32_t n) { return text.Load(n); };
    }
    MadeUpText text;
};

TEST_F(WalkTest, OrderOfTheWalkAndNotFound) {
    struct Case {
        const char* what;
        uint16_t lesson;
        bool lowerCurrent;
        int32_t fraction;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {"from the upper pane", 7, false, 12, Cat(Range(8, 1050), Range(1, 6))},
        {"from the lower pane", 7, true, 12, Cat(Range(9, 1050), Range(1, 7))},
        {"from 1049's commentary", 1049, true, 12, Range(1, 1049)},
        {"Minimal: chapters only", 7, false, 1, Cat(Range(9, 1049, 2), Range(1, 5, 2))},
        {"Minimal from the lower pane", 7, true, 1, Cat(Range(9, 1049, 2), Range(1, 7, 2))},
        // Stored values beyond the text: one round, then the end.
        {"a stored 1050 with the lower pane", 1050, true, 12, Range(1, 1050)},
        {"a stored 2000", 2000, false, 1, Range(1, 1049, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeReader r;
        Use(r);
        r.GoTo(c.lesson);
        r.current = c.lowerCurrent ? r.lower : nullptr;
        r.fraction = c.fraction;
        r.SetPattern("zz");
        Shown().clear();
        EXPECT_EQ(r.Search(), kSearchNothing);
        EXPECT_EQ(r.loaded, c.order);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].text, u"Not Found!");
        EXPECT_EQ(Shown()[0].caption, u"Kelvar (Ostrani)");
        EXPECT_EQ(Shown()[0].owner, &r);
        EXPECT_EQ(r.lesson, c.lesson);
        EXPECT_EQ(r.current, c.lowerCurrent ? r.lower : nullptr);
        EXPECT_TRUE(r.repaints.empty());
        EXPECT_EQ(r.upper->hitStart | r.lower->hitStart, 0);
    }
}

TEST_F(WalkTest, EmptyPatternDoesNothing) {
    FakeReader r;
    Use(r);
    r.GoTo(7);
    EXPECT_EQ(r.Search(), kSearchNothing);
    EXPECT_TRUE(r.loaded.empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WalkTest, WhereAHitLands) {
    struct Case {
        const char* what;
        int32_t wordIn;  // the only article holding "q"
        uint16_t lesson;
        bool lowerCurrent;
        int32_t fraction;
        uint16_t lessonAfter;
        bool lowerAfter;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"the commentary of the same chapter", 8, 7, false, 12, 7, true, {"pane lower"}},
        {"a later chapter", 11, 7, false, 12, 11, false, {"pair 11", "pane upper"}},
        {"a later commentary", 12, 7, false, 12, 11, true, {"pair 11", "pane lower"}},
        {"the chapter of the lower pane's pair, after a wrap",
         5,
         7,
         true,
         12,
         5,
         false,
         {"pair 5", "pane upper"}},
        {"the chapter above the lower pane", 7, 7, true, 12, 7, false, {"pane upper"}},
        {"the start article itself", 7, 7, false, 12, 7, false, {"pane upper"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text.extra = {{c.wordIn, {{kPara, 0, "bbq bb"}}}};
        FakeReader r;
        Use(r);
        r.GoTo(c.lesson);
        r.current = c.lowerCurrent ? r.lower : nullptr;
        r.fraction = c.fraction;
        r.SetPattern("q");
        // The walk alone names the hit and moves nothing.
        const uint8_t* upperText = r.upper->text;
        const uint8_t* lowerText = r.lower->text;
        r.upper->firstRow = 1;
        const SearchContext context = r.Context();
        SearchHit found{};
        ASSERT_EQ(FindNextHit(&context, &found), kSearchHit);
        EXPECT_EQ(found.article, c.wordIn);
        EXPECT_EQ(found.lower, c.lowerAfter);
        EXPECT_EQ(found.start, kParaText + 2);
        EXPECT_EQ(found.end, kParaText + 3);
        EXPECT_EQ(r.lesson, c.lesson);
        EXPECT_EQ(r.current, c.lowerCurrent ? r.lower : nullptr);
        EXPECT_EQ(r.upper->text, upperText);
        EXPECT_EQ(r.lower->text, lowerText);
        EXPECT_EQ(r.upper->firstRow, 1);
        EXPECT_EQ(r.upper->hitEnd | r.lower->hitEnd, 0);
        r.upper->firstRow = 0;

        ASSERT_EQ(r.Search(), kSearchHit);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(r.lesson, c.lessonAfter);
        EXPECT_EQ(r.current, c.lowerAfter ? r.lower : r.upper);
        EXPECT_EQ(r.events, c.events);
        EXPECT_EQ(r.repaints, (std::vector<uint32_t>{0x1FF}));
        EXPECT_EQ(r.landed, 1);
        TextView* hit = r.Pane();
        // "bbq bb" is the second record's text, at offset 8.
        EXPECT_EQ(hit->hitStart, kParaText + 2);
        EXPECT_EQ(hit->hitEnd, kParaText + 3);
        TextView* other = hit == r.upper ? r.lower : r.upper;
        EXPECT_EQ(other->hitStart | other->hitEnd, 0);
    }
}

TEST_F(WalkTest, MinimalSkipsCommentaries) {
    text.extra = {{8, {{kPara, 0, "q"}}}, {13, {{kPara, 0, "q"}}}};
    FakeReader r;
    Use(r);
    r.GoTo(7);
    r.fraction = 1;
    r.SetPattern("q");
    ASSERT_EQ(r.Search(), kSearchHit);
    EXPECT_EQ(r.Hit().first, 13);
    r.fraction = 12;
    r.GoTo(7);
    ASSERT_EQ(r.Search(), kSearchHit);
    EXPECT_EQ(r.Hit().first, 8);
}

TEST_F(WalkTest, UnloadableAndUnshowableArticlesAreSkipped) {
    // 9 is missing, 11 has an empty first record (the panes refuse it).
    text.missing = {9};
    text.extra = {{9, {{kPara, 0, "q"}}}, {13, {{kPara, 0, "q"}}}};
    FakeReader r;
    r.load = [this](int32_t n) -> uint8_t* {
        if (n == 11) return layout_test::Owned(std::vector<Rec>{{kPara, 0, ""}, {kPara, 0, "q"}});
        return text.Load(n);
    };
    r.GoTo(7);
    r.SetPattern("q");
    ASSERT_EQ(r.Search(), kSearchHit);
    EXPECT_EQ(r.Hit().first, 13);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WalkTest, EvenStoredArticleKeepsItsPair) {
    // Lesson 8 (a stored value): commentary 8 above chapter 9. A hit in the
    // lower pane's own article stays there.
    text.extra = {{9, {{kPara, 0, "bq bqb"}}}};
    FakeReader r;
    Use(r);
    r.GoTo(8);
    r.current = r.lower;
    r.SetPattern("q");
    ASSERT_EQ(r.Search(), kSearchHit);
    EXPECT_EQ(r.lesson, 8);
    EXPECT_EQ(r.current, r.lower);
    EXPECT_NE(r.lower->hitStart, 0);
    EXPECT_EQ(r.events, std::vector<std::string>{"pane lower"});
    // Search Again goes on in the same pane.
    uint16_t first = r.lower->hitStart;
    ASSERT_EQ(r.Search(), kSearchHit);
    EXPECT_EQ(r.lesson, 8);
    EXPECT_EQ(r.current, r.lower);
    EXPECT_LT(r.lower->hitStart, first);
}

// Search Again walks every hit of the text once per round, in reading order:
// the paragraph's first code, hits on a cut line, one that ends the
// paragraph, a hit of a later paragraph and one in another article.
TEST_F(WalkTest, SearchAgainVisitsEveryHitOncePerRound) {
    std::string para(100, 'b');  // no space: the 600-pixel pane cuts it every 60 codes
    for (int i : {99, 70, 40, 39, 0}) para[i] = 'q';
    text.extra = {{7, {{kPara, 0, para}, {kPara, 0, "bqb"}}}, {1041, {{kPara, 0, "q"}}}};
    FakeReader r;
    Use(r);
    r.GoTo(7);
    r.SetPattern("q");
    const int32_t base = kParaText;
    const std::vector<std::pair<int32_t, int32_t>> round = {{7, base + 99},   {7, base + 70}, {7, base + 40},
                                                            {7, base + 39},   {7, base + 0},  {7, base + 104},
                                                            {1041, kParaText}};
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (int k = 0; k < 2 * int(round.size()); ++k) {
        ASSERT_EQ(r.Search(), kSearchHit) << "search " << k;
        seen.push_back(r.Hit());
    }
    std::vector<std::pair<int32_t, int32_t>> want = round;
    want.insert(want.end(), round.begin(), round.end());
    EXPECT_EQ(seen, want);
}

TEST_F(WalkTest, OneOccurrenceIsFoundAgainByEachSearch) {
    text.extra = {{501, {{kPara, 0, "bbq"}}}};
    FakeReader r;
    Use(r);
    r.GoTo(7);
    r.SetPattern("q");
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(r.Search(), kSearchHit);
        EXPECT_EQ(r.Hit(), std::make_pair(501, kParaText + 2));
    }
    // The third search started in 501's pane: it walked all other articles.
    EXPECT_EQ(r.loaded.size(), 1049u);
}

TEST_F(WalkTest, MemoryShortEndsTheSearchAtOnce) {
    text.extra = {{9, {{kPara, 0, "q"}}}};
    FakeReader r;
    Use(r);
    r.GoTo(7);
    r.SetPattern("q");
    SetAllocFailAfter(1);  // the spans of the pane's own article
    EXPECT_EQ(r.Search(), kSearchFailed);
    SetAllocFailAfter(0);
    EXPECT_TRUE(r.loaded.empty());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].caption, u"Kelvar (Ostrani)");
    EXPECT_EQ(r.lesson, 7);
    EXPECT_EQ(r.current, nullptr);
    EXPECT_TRUE(r.repaints.empty());
}

// A load that fails for lack of memory is no answer about its article: the
// search says memory ran short, and the next search, with memory, finds the
// hit there. Damaged data is still remembered as unusable.
TEST_F(WalkTest, AnArticleShortOfMemoryIsSearchedAgainNextTime) {
    text.extra = {{9, {{kPara, 0, "q"}}}, {13, {{kPara, 0, "q"}}}};
    ArticleFoldCache cache{};
    FakeReader r;
    r.cache = &cache;
    bool shortOnce = true;
    r.load = [&](int32_t n) -> uint8_t* {
        if (n == 9 && shortOnce) {
            shortOnce = false;
            SetAllocFailAfter(1);
            void* none = PlainAlloc(64);  // the article's buffer, refused
            SetAllocFailAfter(0);
            if (none) PlainFree(none);
            return nullptr;
        }
        if (n == 11) return nullptr;  // no such resource: damage, not memory
        return text.Load(n);
    };
    r.GoTo(7);
    r.SetPattern("q");
    EXPECT_EQ(r.Search(), kSearchFailed);
    ASSERT_EQ(Shown().size(), 1u);
    Shown().clear();
    r.loaded.clear();
    ASSERT_EQ(r.Search(), kSearchHit);
    EXPECT_EQ(r.Hit().first, 9);
    ASSERT_EQ(r.Search(), kSearchHit);
    EXPECT_EQ(r.Hit().first, 13);
    EXPECT_EQ(FoldCacheLookup(&cache, 11, r.pattern), FoldAnswer::kUnusable);
    ResetFoldCache(&cache);
}

// Where the search starts in the current pane.
class StartOffsetTest : public layout_test::TextViewTest {};

TEST_F(StartOffsetTest, FromTheTopLineAfterTheHitOrOnTheLastPage) {
    // Ten one-line paragraphs of 5 codes, 20 pixels high, each with a blank
    // row: rows 0..18, the view shows 5 rows (lastPageStart 14).
    std::vector<Rec> records;
    for (int i = 0; i < 10; ++i) records.push_back({0x91, 0, "bbbbb"});
    MakeView(0, 0, 600, 100, 100);
    ASSERT_EQ(Layout(records), kLayoutDone);
    ASSERT_EQ(view->lastPageStart, 14);
    auto textOf = [](int para) { return para * 8 + 2; };  // record p's text offset

    // No hit: the top line's first code in reading order.
    view->firstRow = 4;  // paragraph 2
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(2) + 4);
    view->firstRow = 5;  // the blank row after it: painting starts with paragraph 3
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(3) + 4);
    // On the last page with no hit yet: still the top visible line.
    view->firstRow = 14;
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(7) + 4);
    // Beyond the rows (a shorter text left it there): the last page.
    view->firstRow = 40;
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(7) + 4);

    // A hit on the top line: just after it.
    view->firstRow = 4;
    view->hitStart = uint16_t(textOf(2) + 2);
    view->hitEnd = uint16_t(textOf(2) + 4);
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(2) + 1);
    // One that reaches the paragraph's end in reading order: the next record.
    view->hitStart = uint16_t(textOf(2));
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(3) - 2);
    // Scrolled away from it: the top line again ...
    view->firstRow = 8;
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(4) + 4);
    // ... but on the last page the hit may lie below the top line.
    view->hitStart = uint16_t(textOf(9) + 1);
    view->hitEnd = uint16_t(textOf(9) + 3);
    view->firstRow = 14;
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(9));

    // A layout clears the hit: the top of the visible text.
    view->firstRow = 4;
    ASSERT_EQ(ResizeTextView(view, 600, 100), kLayoutDone);
    EXPECT_EQ(view->hitStart, 0);
    EXPECT_EQ(SearchStartOffsetIn(view), textOf(2) + 4);
}

TEST_F(StartOffsetTest, TheTopLinesLabelIsSearchedToo) {
    // A labelled paragraph: its label "qq" is the last stored word and is
    // shown beside the first line; the search starts at the label.
    MakeView(0, 0, 600, 100, 100);
    ASSERT_EQ(Layout({{0xB1, 0x40, "bbb bbb qq"}}), kLayoutDone);
    ASSERT_NE(view->lines[0].labelWidth, 0);
    EXPECT_EQ(SearchStartOffsetIn(view), 2 + 9);
}

// The banner of a chapter: one heading row in a five-pixel frame near the
// bottom of the pane, drawn glyph by glyph in red on yellow.
TEST_F(WalkTest, BannerOfAChapter) {
    FakeReader r;
    Use(r);
    r.GoTo(7);
    r.dc.ClearCalls();
    DrawLocationBanner(r.upper);
    // The heading "cdc" with 10-pixel glyphs in a 20-pixel font: W = 30 + 40 + 8.
    std::vector<FakeSurface::Call> rects = r.dc.CallsOf(FakeSurface::CallKind::Rectangle);
    ASSERT_EQ(rects.size(), 5u);
    const int left = 10 + (600 - 78) / 2, right = left + 78;
    const int top = 35 + 300 - 20 - 12, bottom = 35 + 300 - 2;
    const Colour colours[] = {kColourRed, kColourRed, kColourWhite, kColourBlue, kColourBlue};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rects[k].rect.left, left + k);
        EXPECT_EQ(rects[k].rect.top, top + k);
        EXPECT_EQ(rects[k].rect.right, right - k);
        EXPECT_EQ(rects[k].rect.bottom, bottom - k);
        EXPECT_EQ(r.dc.CallsOf(FakeSurface::CallKind::CreatePen)[k / 2 == 0 ? 0
                                                                 : k == 2   ? 1
                                                                            : 2]
                      .colour,
                  colours[k]);
    }
    std::vector<FakeSurface::Call> fills = r.dc.CallsOf(FakeSurface::CallKind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.left, left + 5);
    EXPECT_EQ(fills[0].rect.bottom, bottom - 5);
    EXPECT_EQ(fills[0].colour, kColourYellow);
    // Three glyphs, one by one, right to left in stored order, red.
    std::vector<FakeSurface::Call> glyphs = r.dc.CallsOf(FakeSurface::CallKind::DrawText);
    ASSERT_EQ(glyphs.size(), 3u);
    const int x = left + 5 + (78 - 10 - 30) / 2;
    EXPECT_EQ(glyphs[0].units, u"\u05D2");
    EXPECT_EQ(glyphs[0].rect.left, x + 20);
    EXPECT_EQ(glyphs[1].units, u"\u05D3");
    EXPECT_EQ(glyphs[2].rect.left, x);
    for (const auto& g : glyphs) {
        EXPECT_EQ(g.textColour, kColourRed);
        EXPECT_EQ(g.rect.top, top + 5);
        EXPECT_EQ(g.rect.bottom, top + 5 + 20);
    }
    // Everything put back: font, colours, mode, pens and brushes.
    EXPECT_EQ(r.dc.CurrentFont(), r.dc.StockFont());
    EXPECT_EQ(r.dc.backMode(), kBkOpaque);
    EXPECT_EQ(r.dc.textColour(), kColourBlack);
    EXPECT_EQ(r.dc.LivePens(), 0);
    EXPECT_EQ(r.dc.LiveBrushes(), 0);
    EXPECT_TRUE(r.dc.misuse.empty());
}

TEST_F(WalkTest, BannerHeadingsAndWidths) {
    FakeReader r;
    // A section heading over the article heading: two rows; a heading wider
    // than the pane is cut to what fits and overhangs the frame equally.
    std::string wide(80, 'd');
    r.load = [&](int32_t n) -> uint8_t* {
        if (n == 8)
            return layout_test::Owned(
                std::vector<Rec>{{0xDC, 0, "cc"}, {kHeading, 0, "ddd"}, {kPara, 0, "b"}});
        return layout_test::Owned(std::vector<Rec>{{kHeading, 0, wide}, {kPara, 0, "b"}});
    };
    r.GoTo(7);
    Headings h = FindHeadings(r.lower->text);
    EXPECT_EQ(h.first.length, 2);
    EXPECT_EQ(h.second.length, 3);
    r.dc.ClearCalls();
    DrawLocationBanner(r.lower);
    std::vector<FakeSurface::Call> rects = r.dc.CallsOf(FakeSurface::CallKind::Rectangle);
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0].rect.top, 350 + 300 - 2 * 20 - 12);
    std::vector<FakeSurface::Call> glyphs = r.dc.CallsOf(FakeSurface::CallKind::DrawText);
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[0].rect.top, rects[0].rect.top + 5);
    EXPECT_EQ(glyphs[2].rect.top, rects[0].rect.top + 5 + 20);

    r.dc.ClearCalls();
    DrawLocationBanner(r.upper);
    rects = r.dc.CallsOf(FakeSurface::CallKind::Rectangle);
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0].rect.left, 10);
    EXPECT_EQ(rects[0].rect.right, 610);
    glyphs = r.dc.CallsOf(FakeSurface::CallKind::DrawText);
    ASSERT_EQ(glyphs.size(), 60u);  // 600 pixels of 10-pixel glyphs
    EXPECT_EQ(glyphs.back().rect.left, 10);
    EXPECT_EQ(glyphs.front().rect.right, 610);

    // No heading records: no banner.
    const std::vector<uint8_t> plain = layout_test::Bytes({{kPara, 0, "b"}});
    EXPECT_EQ(FindHeadings(plain.data()).second.length, 0);
}

// In a legacy mode the heading is one run of one-byte units, red on yellow.
TEST_F(WalkTest, BannerInALegacyMode) {
    FakeReader r;
    Use(r);
    r.GoTo(7);
    FontRecord legacy{u"Test Face", 12, kDisplayBaseLegacy};
    SetTextViewFont(r.upper, legacy);
    r.dc.ClearCalls();
    DrawLocationBanner(r.upper);
    std::vector<FakeSurface::Call> runs = r.dc.CallsOf(FakeSurface::CallKind::DrawText);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].units, u"\u00E2\u00E3\u00E2");
    EXPECT_EQ(runs[0].textColour, kColourRed);
    EXPECT_EQ(runs[0].backColour, kColourYellow);
    EXPECT_EQ(runs[0].backMode, kBkOpaque);
    EXPECT_EQ(r.dc.CallsOf(FakeSurface::CallKind::Rectangle).size(), 5u);
}

TEST_F(WalkTest, DrawFramesShrinksTheBoxAndFreesItsPen) {
    FakeReader r;
    Rect box{0, 0, 50, 40};
    DrawFrames(&r.dc, &box, kColourRed, 2);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 38);
    EXPECT_EQ(r.dc.LivePens(), 0);
}

}  // namespace
