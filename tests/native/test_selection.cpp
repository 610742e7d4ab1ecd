// Selecting in a pane: reading places, whole clusters, words and paragraphs,
// the code a drag reaches, the painting of a selection, the band a change
// repaints; and what Copy takes of it (text, RTF, without points).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/alloc.h"
#include "export/rtf_writer.h"
#include "export/selection_text.h"
#include "layout_test_support.h"
#include "view/line_geometry.h"
#include "view/selection.h"

namespace {

using layout_test::Rec;

constexpr Colour kBack = 0x123456;
constexpr Colour kText = 0x654321;

// Internal codes to Unicode as the reader maps them: letters 'a'.. from alef.
std::u16string Hebrew(const std::string& codes) {
    std::u16string out;
    for (char c : codes) out += c >= 'a' && c <= 'z' ? char16_t(0x05D0 + (c - 'a')) : char16_t(c);
    return out;
}

class SelectionTest : public layout_test::TextViewTest {
protected:
    // "abc de" (label "de") over a blank row, then "fg" right-aligned, a
    // rule, and a paragraph of five words that takes two lines.
    void LayOutSample() {
        MakeView(0, 0, 200, 200);
        ASSERT_EQ(Layout({{0xB1, 0x40, "abc de"},
                          {0xB1, 0, "fg"},
                          {0x07, 50, ""},
                          {0x31, 0, "hhhh iiii jjjj kkkk llll"}}),
                  kLayoutDone);
        view->selection.text = kText;
        view->selection.back = kBack;
    }
    std::u16string Text(int32_t from, int32_t to, DisplayMode mode = {kDisplayBaseUnicode, false}) {
        uint32_t n = 0;
        char16_t* units = SelectionText(view->text, from, to, mode, &n);
        std::u16string out = units ? std::u16string(units, n) : u"(none)";
        PlainFree(units);
        return out;
    }
    std::u16string Selected(DisplayMode mode = {kDisplayBaseUnicode, false}) {
        return Text(view->selection.from, view->selection.to, mode);
    }
    // Record texts: 2.., 11.., the rule's at 16 and the long paragraph's at 19.
    static constexpr int32_t kFirst = 2, kSecond = 11, kLong = 19;
};

// Places run through the article in reading order: a display-order record
// backwards, a reading-order one forwards; the map is its own inverse.
TEST_F(SelectionTest, PlacesRunInReadingOrder) {
    LayOutSample();
    RecordText r{};
    ASSERT_TRUE(RecordHolding(view->text, kFirst + 4, &r));
    EXPECT_EQ(r.start, kFirst);
    EXPECT_EQ(r.length, 6);
    EXPECT_EQ(ReadingPlace(r, kFirst + 5), kFirst);  // the label's last stored code is read first
    EXPECT_EQ(ReadingPlace(r, ReadingPlace(r, kFirst + 1)), kFirst + 1);
    EXPECT_FALSE(RecordHolding(view->text, 16, &r));          // the rule holds no code
    EXPECT_FALSE(RecordHolding(view->text, kFirst - 1, &r));  // a second byte
    RecordText reading{kLong, 24, 0x31 & ~kRecordDisplayOrder, 0};
    EXPECT_EQ(ReadingPlace(reading, kLong + 3), kLong + 3);
    int32_t labelEnd = 0, gapEnd = 0;
    ASSERT_TRUE(RecordHolding(view->text, kFirst, &r));
    ASSERT_TRUE(RecordLabelGap(view->text, r, &labelEnd, &gapEnd));
    EXPECT_EQ(labelEnd, kFirst + 2);
    EXPECT_EQ(gapEnd, kFirst + 3);
}

// The code a drag reaches, and the code under a point, at a line's ends, on
// its label, on a rule, between paragraphs and outside the lines.
TEST_F(SelectionTest, TheCodeADragReaches) {
    LayOutSample();
    // Line 0: "abc" at 150..180, the label "de" at 180..200, rows 0-19; a
    // blank row; "fg" at 180..200 on row 40 and a blank row; the rule on 80;
    // the long paragraph's lines on 100 (its first words in reading order:
    // the stored end) and 120.
    ASSERT_EQ(view->lines[0].x, 150);
    struct Probe {
        const char* what;
        int32_t x, y, near, under;
    };
    const Probe probes[] = {
        {"the line's left end: its last code in reading order", 150, 5, kFirst, kFirst},
        {"left of the line", 20, 5, kFirst, -1},
        {"the line's right end: the label's first code", 199, 5, kFirst + 5, kFirst + 5},
        {"on the label", 181, 10, kFirst + 4, kFirst + 4},
        {"the blank row: the last code of the line above", 170, 30, kFirst, -1},
        {"the next paragraph", 185, 45, kSecond, kSecond},
        {"the blank row after the next", 30, 65, kSecond, -1},
        {"on the rule", 30, 85, -1, -1},
        {"above the lines", 170, -30, kFirst + 5, -1},
        {"below the lines: the stored start of the last line", 170, 400, kLong, -1},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(CodeNearPoint(view, p.x, p.y), p.near);
        EXPECT_EQ(CodeAtPoint(view, p.x, p.y), p.under);
    }
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());
    EXPECT_EQ(CodeNearPoint(nullptr, 0, 0), -1);
}

// A selection takes whole clusters: from a point back to its letter, and the
// points after its last letter; either end may be pressed first.
TEST_F(SelectionTest, WholeClustersEitherWayRound) {
    MakeView(0, 0, 300, 100);
    // Stored (display order): point, letter, point, letter.
    ASSERT_EQ(Layout({{0xB1, 0,
                       "\x17"
                       "a"
                       "\x18"
                       "b"}}),
              kLayoutDone);
    ASSERT_TRUE(SelectCodes(view, 2 + 3, 2 + 3));  // "b" alone takes its point
    EXPECT_EQ(Selected(), u"\u05D1\u05B5");
    ASSERT_TRUE(SelectCodes(view, 2 + 0, 2 + 3));  // from a point: its letter comes along
    const ViewSelection forward = view->selection;
    ASSERT_TRUE(SelectCodes(view, 2 + 3, 2 + 0));
    EXPECT_EQ(view->selection.from, forward.from);
    EXPECT_EQ(view->selection.to, forward.to);
    EXPECT_EQ(Selected(), u"\u05D1\u05B5\u05D0\u05B7");
    EXPECT_FALSE(SelectCodes(view, 0, 2));  // a flags byte is no code
    EXPECT_EQ(Selected(), u"\u05D1\u05B5\u05D0\u05B7");
}

// The text Copy takes of a selection, against one table: a word, a cut line,
// two paragraphs, a label; in Unicode mode and in a legacy one.
TEST_F(SelectionTest, TheSelectedText) {
    LayOutSample();
    RecordText longRecord{};
    ASSERT_TRUE(RecordHolding(view->text, kLong, &longRecord));
    ASSERT_EQ(view->lines[3].offset, kLong + 5);  // "iiii jjjj kkkk llll" above "hhhh"
    struct Case {
        const char* what;
        bool (*select)(TextView*, int32_t, int32_t);
        int32_t a, b;
        std::u16string unicode;
    };
    auto codes = [](TextView* v, int32_t a, int32_t b) { return SelectCodes(v, a, b); };
    auto word = [](TextView* v, int32_t a, int32_t) { return SelectWord(v, a); };
    auto paragraph = [](TextView* v, int32_t a, int32_t) { return SelectParagraph(v, a); };
    const Case cases[] = {
        {"a word", word, kFirst + 1, 0, Hebrew("cba")},
        {"the label alone", codes, kFirst + 5, kFirst + 4, Hebrew("ed")},
        {"a label and its text: one space between", paragraph, kFirst, 0, Hebrew("ed cba")},
        {"from a space: none added", codes, kFirst + 3, kFirst, Hebrew("cba")},
        {"two paragraphs", codes, kFirst + 4, kSecond, Hebrew("d cba") + u"\r\n" + Hebrew("gf")},
        {"a cut line", codes, kLong + 6, kLong + 2, Hebrew("ii hh")},
        {"over a rule", codes, kSecond, kLong + 1,
         Hebrew("f") + u"\r\n" + std::u16string(50, u'-') + u"\r\n" + Hebrew("llll kkkk jjjj iiii hhh")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.select(view, c.a, c.b));
        EXPECT_EQ(Selected(), c.unicode);
    }
    // A legacy font: the codes as the font draws them, left to right.
    ASSERT_TRUE(SelectParagraph(view, kFirst));
    EXPECT_EQ(Selected({kDisplayBaseLegacy, false}), u"\u00E0\u00E1\u00E2 \u00E3\u00E4");
    ASSERT_TRUE(SelectAll(view));
    EXPECT_EQ(Selected(), Hebrew("ed cba") + u"\r\n" + Hebrew("gf") + u"\r\n" + std::u16string(50, u'-') +
                              u"\r\n" + Hebrew("llll kkkk jjjj iiii hhhh"));
    EXPECT_EQ(Text(5, 5), u"(none)");
}

// Two spaces between a label and its text still come out as one.
TEST_F(SelectionTest, ALabelIsOneSpaceApart) {
    MakeView(0, 0, 300, 100);
    ASSERT_EQ(Layout({{0xB1, 0x40, "abc  de"}, {0xA1, 0x40, "qq   rr"}}), kLayoutDone);
    ASSERT_TRUE(SelectAll(view));
    EXPECT_EQ(Selected(), Hebrew("ed cba") + u"\r\n" + Hebrew("rr qq"));
}

// The RTF of a selection: one \par after each paragraph, letters escaped.
TEST_F(SelectionTest, TheSelectedRtf) {
    uint32_t length = 0;
    char* body = SelectionRtfBody(u"\u05D0 \u05D1\r\n{x}", &length);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, length), "\\u1488  \\u1489\\par\r\n\\u123x\\u125\\par\r\n");
    PlainFree(body);
    body = SelectionRtfBody(u"\uFB2C", &length);  // a presentation form decomposed, as in the article copy
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body, length), "\\u1513\\u1468\\u1473\\par\r\n");
    PlainFree(body);
    EXPECT_EQ(SelectionRtfBody(nullptr, &length), nullptr);
}

// Every CR LF pair, lone CR and lone LF is a \par of its own, in one size and
// write pass over the units: nothing merges, and no state crosses a break.
TEST_F(SelectionTest, EachBreakOfTheSelectedRtf) {
    const struct {
        const char16_t* units;
        const char* rtf;
    } cases[] = {
        {u"", "\\par\r\n"},
        {u"a\r\n\r\nb", "a\\par\r\n\\par\r\nb\\par\r\n"},
        {u"a\n\rb", "a\\par\r\n\\par\r\nb\\par\r\n"},
        {u"a\rb\n", "a\\par\r\nb\\par\r\n\\par\r\n"},
        {u"a\n\n", "a\\par\r\n\\par\r\n\\par\r\n"},
        {u"\u05D0\r\n1", "\\u1488\\par\r\n1\\par\r\n"},
        {u"\u05D0 \r\n \u05D1", "\\u1488  \\par\r\n \\u1489\\par\r\n"},
    };
    for (const auto& c : cases) {
        uint32_t length = 0;
        char* body = SelectionRtfBody(c.units, &length);
        ASSERT_NE(body, nullptr) << c.rtf;
        EXPECT_EQ(std::string(body, length), c.rtf);
        EXPECT_EQ(body[length], 0);
        PlainFree(body);
    }
}

// Without points: the marks go, a letter with a dagesh or dot becomes the
// bare letter, everything else stays.
TEST_F(SelectionTest, CopyWithoutPoints) {
    std::u16string units = u"\u05D1\u05B0\uFB2C\u05B8x\r\n\u0591\uFB4B\u05C7\u05EA";
    const uint32_t n = StripPoints(units.data(), uint32_t(units.size()));
    EXPECT_EQ(units.substr(0, n), u"\u05D1\u05E9x\r\n\u05D5\u05EA");
    // Every code the corpus can hold.
    std::vector<uint8_t> bytes{0xB1, 0};
    for (int c = 0x10; c <= 0x7B; ++c) bytes.push_back(uint8_t(c));
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0});
    uint32_t count = 0;
    char16_t* text = SelectionText(bytes.data(), 2, 2 + 0x6C, {kDisplayBaseUnicode, false}, &count);
    ASSERT_NE(text, nullptr);
    count = StripPoints(text, count);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_FALSE(text[i] >= 0x0591 && text[i] <= 0x05C7) << i;
        EXPECT_FALSE(text[i] >= 0xFB1D && text[i] <= 0xFB4F) << i;
    }
    PlainFree(text);
}

// The selection in its colours, over the lines and under the hit's yellow;
// the hanging label only when the selection holds some of it.
TEST_F(SelectionTest, PaintedInItsColours) {
    LayOutSample();
    auto fills = [this](Colour colour) {
        std::vector<Rect> out;
        for (const FakeSurface::Call& c : dc.CallsOf(FakeSurface::CallKind::FillRect))
            if (c.colour == colour) out.push_back(c.rect);
        return out;
    };
    ASSERT_TRUE(SelectCodes(view, kFirst, kFirst + 2));  // "abc", not its label
    dc.calls.clear();
    ASSERT_EQ(PaintTextView(view, false), 0);
    std::vector<Rect> back = fills(kBack);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].left, 150);
    EXPECT_EQ(back[0].right, 180);
    ASSERT_TRUE(SelectCodes(view, kFirst + 4, kSecond));  // the label's first code on
    dc.calls.clear();
    ASSERT_EQ(PaintTextView(view, false), 0);
    back = fills(kBack);
    ASSERT_EQ(back.size(), 3u);  // the label whole, "c" and "fg"
    EXPECT_EQ(back[0].left, 180);
    EXPECT_EQ(back[0].right, 200);
    // The hit is drawn after the selection, so its yellow stays on top.
    SetHitSpan(view, kSecond, kSecond + 2);
    dc.calls.clear();
    ASSERT_EQ(PaintTextView(view, false), 0);
    size_t lastSelection = 0, firstHit = 0;
    for (size_t i = 0; i < dc.calls.size(); ++i) {
        if (dc.calls[i].kind != FakeSurface::CallKind::FillRect) continue;
        if (dc.calls[i].colour == kBack) lastSelection = i;
        if (dc.calls[i].colour == kColourYellow && !firstHit) firstHit = i;
    }
    EXPECT_GT(firstHit, lastSelection);
    EXPECT_EQ(dc.CurrentFont(), dc.StockFont());
    // A new article clears it; the same one laid out again keeps it.
    ResizeTextView(view, 190, 200);
    EXPECT_TRUE(HasSelection(view));
    ASSERT_EQ(Layout({{0xB1, 0, "fg"}}), kLayoutDone);
    EXPECT_FALSE(HasSelection(view));
}

// While dragging only the lines whose painting changes are repainted.
TEST_F(SelectionTest, TheBandAChangeRepaints) {
    LayOutSample();
    ASSERT_TRUE(SelectCodes(view, kFirst + 5, kFirst + 4));
    const ViewSelection before = view->selection;
    ASSERT_TRUE(SelectCodes(view, kFirst + 5, kSecond));  // on to the next paragraph
    Rect band = SelectionChangeBand(view, before.from, before.to);
    EXPECT_EQ(band.top, 0);
    EXPECT_EQ(band.bottom, 60);
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 200);
    ASSERT_TRUE(SelectCodes(view, kLong + 1, kLong + 2));
    const ViewSelection within = view->selection;
    ASSERT_TRUE(SelectCodes(view, kLong + 1, kLong + 3));  // the same line only
    band = SelectionChangeBand(view, within.from, within.to);
    EXPECT_EQ(band.top, 120);
    EXPECT_EQ(band.bottom, 140);
    band = SelectionChangeBand(view, view->selection.from, view->selection.to);
    EXPECT_EQ(band.bottom, band.top);  // nothing changed
    ClearSelection(view);
    band = SelectionChangeBand(view, within.from, within.to);
    EXPECT_EQ(band.top, 120);
}

}  // namespace
