/*
 * Checks the size list, the sample text, the list of font faces and the zoom steps behind choosing
 * a font. The size tests build a list around a stored size, ask which row is selected and compare
 * both with a fixed plain list. The face tests feed reported faces one by one into a linked list,
 * then walk it, search it and free it. One of them makes an allocation fail partway, and that
 * setting has to be switched off again before anything else allocates. The zoom tests take single
 * steps from given sizes, then walk from one end of the offered sizes to the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/font_choice.h"
#include "base/alloc.h"

namespace {

// The selection is computed from the very items just built, because its index counts an inserted
// size too. The items go into a fixed array of kMaxSizeListItems and are copied out up to the
// returned count.
std::vector<int32_t> SizeList(int32_t stored, int* selection) {
    int32_t items[kMaxSizeListItems];
    int n = BuildSizeList(stored, items);
    *selection = SizeListSelection(stored, items, n);
    return std::vector<int32_t>(items, items + n);
}

const std::vector<int32_t> kPlain = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};

// A size is inserted before the first larger one: 13 lands at index 3, ahead of 14, and 33 at
// index 12, ahead of 52. Sizes of zero or less, or above 72, leave the plain list alone and select
// nothing.
TEST(FontSizeList, StoredSizeIsInsertedOnceInOrderAndSelected) {
    struct Case {
        int32_t stored;
        int insertAt;   // -1: the plain list
        int selection;  // index into the resulting list
    } cases[] = {
        {13, 3, 3},   {12, -1, 2}, {5, 0, 0}, {80, -1, -1}, {0, -1, -1},  {72, -1, 13},
        {71, 13, 13}, {1, 0, 0},   {3, 0, 0}, {33, 12, 12}, {-5, -1, -1}, {100, -1, -1},
    };
    for (const Case& c : cases) {
        int selection;
        std::vector<int32_t> list = SizeList(c.stored, &selection);
        std::vector<int32_t> want = kPlain;
        if (c.insertAt >= 0) want.insert(want.begin() + c.insertAt, c.stored);
        EXPECT_EQ(list, want) << "stored " << c.stored;
        EXPECT_EQ(selection, c.selection) << "stored " << c.stored;
    }
}

// A number matches an item whose digits begin with its own: 7 finds 72 at index 2, 2 finds 20 at
// index 1, and 3 finds nothing.
TEST(FontSizeList, SelectionIsAPrefixSearch) {
    // "2" is not in the list but is inserted first; "7" alone would match "72".
    int32_t items[] = {10, 20, 72};
    EXPECT_EQ(SizeListSelection(7, items, 3), 2);
    EXPECT_EQ(SizeListSelection(2, items, 3), 1);
    EXPECT_EQ(SizeListSelection(3, items, 3), -1);
}

TEST(FontSizeList, TextRoundTrip) {
    // The longest value used here, 2147483647, takes ten digits and a terminator.
    char16_t text[12];
    for (int32_t v : {0, 5, 10, 72, 2147483647}) {
        FormatSize(v, text);
        EXPECT_EQ(ParseSizeText(text), v);
    }
    // The returned length counts the sign but not the terminator.
    EXPECT_EQ(FormatSize(-12, text), 3);
    EXPECT_EQ(std::u16string(text), u"-12");
    // Text without digits reads as 0, and reading stops at the first unit that is not a digit.
    EXPECT_EQ(ParseSizeText(u""), 0);
    EXPECT_EQ(ParseSizeText(u"14pt"), 14);
}

TEST(FontSample, DescendingFromBasePlus26) {
    // The sample is 27 units and a terminator: from 1488 + 26 = 0x05EA at index 0 down to 1488 at
    // index 26.
    char16_t sample[kSampleUnits + 1];
    MakeSampleText(1488, sample);
    EXPECT_EQ(sample[0], 0x05EA);
    EXPECT_EQ(sample[26], 0x05D0);
    EXPECT_EQ(sample[27], 0);
    MakeSampleText(224, sample);
    EXPECT_EQ(sample[0], 250);
    EXPECT_EQ(sample[26], 224);
    for (int i = 0; i + 1 < kSampleUnits; ++i) EXPECT_EQ(sample[i], sample[i + 1] + 1);
}

struct Reported {
    const char16_t* face;
    uint8_t charSet;
};

std::vector<std::u16string> Names(const FontFaceList& list) {
    std::vector<std::u16string> names;
    for (const FontListEntry* e = list.first; e; e = e->next) names.push_back(e->faceName);
    return names;
}

TEST(FontFaceList, EachFaceOnceHebrewWhenAnyReportIsHebrew) {
    // A platform that reports a face once per character set.
    const Reported reports[] = {
        {u"DejaVu Sans", 0},  {u"DejaVu Sans", 161}, {u"DejaVu Sans", 177}, {u"DejaVu Sans", 204},
        {u"Miriam CLM", 177}, {u"Miriam CLM", 0},    {u"Courier", 0},       {u"Courier", 238},
        {u"dejavu sans", 0},  // a different face name: names compare exactly
    };
    FontFaceList list = {};
    // A failed collect ends the test here, before the lookups below dereference what they find.
    for (const Reported& r : reports) ASSERT_TRUE(CollectFaceEntry(list, r.face, r.charSet));
    EXPECT_EQ(Names(list),
              (std::vector<std::u16string>{u"DejaVu Sans", u"Miriam CLM", u"Courier", u"dejavu sans"}));
    // The two faces cover both orders: this one is reported as Hebrew after other sets, Miriam CLM
    // before another set that must not undo it.
    EXPECT_EQ(FindFontFace(list, u"DejaVu Sans")->charSet, kHebrewCharSet);
    EXPECT_EQ(FindFontFace(list, u"Miriam CLM")->charSet, kHebrewCharSet);
    EXPECT_NE(FindFontFace(list, u"Courier")->charSet, kHebrewCharSet);
    EXPECT_EQ(FindFontFace(list, u"DejaVu"), nullptr);
    FreeFontList(list);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
}

TEST(FontFaceList, BlocksOfEntriesAndLongNames) {
    FontFaceList list = {};
    std::u16string name = u"Face 000";
    // Three full blocks and two entries more, so a fourth block has to be opened.
    const int total = 3 * kFontListBlockEntries + 2;
    for (int i = 0; i < total; ++i) {
        // The names must differ, since a repeated face adds no entry. Entry 57 becomes "Face 057".
        name[5] = char16_t(u'0' + i / 100);
        name[6] = char16_t(u'0' + i / 10 % 10);
        name[7] = char16_t(u'0' + i % 10);
        ASSERT_TRUE(CollectFaceEntry(list, name.c_str(), 0));
    }
    int count = 0, starts = 0;
    for (const FontListEntry* e = list.first; e; e = e->next, ++count) starts += e->blockStart;
    EXPECT_EQ(count, total);
    EXPECT_EQ(starts, 4);

    std::u16string longName(40, u'x');
    ASSERT_TRUE(CollectFaceEntry(list, longName.c_str(), 0));
    EXPECT_EQ(std::u16string(list.last->faceName), std::u16string(31, u'x'));
    FreeFontList(list);  // ASan checks that each block is freed exactly once
}

TEST(FontFaceList, AllocationFailureStopsWithWhatWasCollected) {
    FontFaceList list = {};
    ASSERT_TRUE(CollectFaceEntry(list, u"First", 0));
    // Armed after the first entry has brought in its block, so the next block is the allocation
    // that fails. "First" already fills one place, which is why added starts at 1.
    SetAllocFailAfter(1);
    std::u16string name = u"F00";
    bool ok = true;
    int added = 1;
    for (int i = 0; i < 2 * kFontListBlockEntries && ok; ++i) {
        name[1] = char16_t(u'0' + i / 10);
        name[2] = char16_t(u'0' + i % 10);
        ok = CollectFaceEntry(list, name.c_str(), 0);
        if (ok) ++added;
    }
    SetAllocFailAfter(0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(added, kFontListBlockEntries);  // the first block filled, the second never came
    EXPECT_EQ(Names(list).size(), size_t(kFontListBlockEntries));
    // The list stays valid after the failure, and its one block still has to be freed.
    FreeFontList(list);
}

}  // namespace

namespace {

// Up to 32 the steps follow the offered sizes. Beyond that 32 goes up by 3 to 35 and 52 goes down
// by 5 to 47.
TEST(FontZoom, StepsThroughTheOfferedSizesAndStopsAtBothEnds) {
    struct Case {
        int32_t size;
        int step;
        int32_t next;
    } cases[] = {
        // The small offered sizes, then steps of about a tenth of the size.
        {12, 1, 14}, {12, -1, 11}, {26, 1, 28}, {28, 1, 32}, {32, -1, 28},
        {32, 1, 35}, {52, -1, 47}, {47, 1, 52}, {69, 1, 72}, {72, -1, 65},
        {72, 1, 72},                // the largest offered size stays
        {10, -1, 10},               // the smallest too
        {0, 1, 14}, {0, -1, 11},    // the face's default counts as 12
        {13, 1, 14}, {13, -1, 12},  // a stored size between two offered ones
        {144, -1, 72}, {144, 1, 144}, {5, 1, 10}, {5, -1, 5},  // beyond either end
    };
    for (const Case& c : cases) EXPECT_EQ(ZoomFontSize(c.size, c.step), c.next) << c.size << " " << c.step;
}

// Walked from end to end, no step jumps by more than a fifth of the size
// (the list alone jumps 32 -> 52 -> 72), and the walk takes every offered
// size up to 32 and reaches the far end.
TEST(FontZoom, WalksEndToEndInSmallSteps) {
    for (int step : {1, -1}) {
        int32_t size = step > 0 ? kFontSizes[0] : kFontSizes[kFontSizeCount - 1];
        std::vector<int32_t> walk{size};
        // The bound keeps a zoom that swings between two sizes from looping forever. A normal walk
        // ends when a step returns the size it was given.
        for (int i = 0; i < 100; ++i) {
            const int32_t next = ZoomFontSize(size, step);
            if (next == size) break;
            // At 28 the limit is 5, so the step of 4 to 32 passes. A jump from 32 to 52 would be
            // 20 against a limit of 6.
            EXPECT_LE(std::abs(next - size), std::max<int32_t>(2, size / 5)) << size << " " << step;
            size = next;
            walk.push_back(size);
        }
        EXPECT_EQ(walk.back(), step > 0 ? kFontSizes[kFontSizeCount - 1] : kFontSizes[0]);
        for (int32_t offered : kFontSizes) {
            // Above 32 the walk moves by a share of the size, so it need not land on offered sizes
            // between there and the end.
            if (offered > 32) continue;
            EXPECT_NE(std::find(walk.begin(), walk.end(), offered), walk.end()) << offered << " " << step;
        }
    }
}

}  // namespace
