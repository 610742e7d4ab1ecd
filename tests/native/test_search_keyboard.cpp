// Hebrew input for the search box without a window: the Latin keys, the
// keyboard picture, the box's text for a stored string, and pasted text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/keyboard.h"
#include "search/matcher.h"

namespace {

TEST(SearchKeyboard, TypedKeys) {
    struct Case {
        char16_t ch;
        int32_t base;
        bool insert;
        char16_t unit;
    };
    const Case cases[] = {
        {u't', 1488, true, 0x05D0}, {u'c', 1488, true, 0x05D1},     {u'd', 1488, true, 0x05D2},
        {u'a', 1488, true, 0x05E9}, {u'A', 1488, true, 0x05E9},     {u',', 1488, true, 0x05EA},
        {u'q', 1488, true, u'/'},   {u'w', 1488, true, u'\''},      {u'/', 1488, true, u'.'},
        {u'\'', 1488, true, u','},  {u';', 1488, true, 0x05E3},     {u'.', 1488, true, 0x05E5},
        {u'i', 1488, true, 0x05DF}, {u'l', 1488, true, 0x05DA},     {u'o', 1488, true, 0x05DD},
        {u't', 224, true, 0xE0},    {u',', 97, true, 0x7B},         {u'1', 1488, false, 0},
        {u'\b', 1488, false, 0},    {u' ', 1488, true, u' '},       {u'*', 1488, true, u'*'},
        {u'?', 1488, true, u'?'},   {u'\u05D0', 224, true, 0x05D0}, {u'Q', 1488, true, u'/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ch));
        TypedKey k = MapTypedUnit(c.ch, c.base);
        EXPECT_EQ(k.insert, c.insert);
        if (c.insert) {
            EXPECT_EQ(k.unit, c.unit);
        }
    }
    // Every letter of the layout is one of the 27, and every one of them is on a key.
    std::vector<int> seen(27, 0);
    for (int k = 0; k < kKeyMapSize; ++k)
        if (kKeyMapBytes[k] >= 0xE0) ++seen[kKeyMapBytes[k] - 0xE0];
    for (int i = 0; i < 27; ++i) EXPECT_EQ(seen[i], 1) << i;
}

TEST(SearchKeyboard, PictureGrid) {
    struct Case {
        const char* what;
        int a, b, key;
    };
    const Case cases[] = {
        {"5 right of and below the top-left corner: key 9", 5, 5, 9},
        {"the top row's right end: alef", 140, 10, 1},
        {"the picture's last pixel column is the rightmost key", 153, 10, 1},
        {"second row, left end", 0, 25, 18},
        {"third row, left end", 16, 74, 27},
        {"the middle of the space bar", 76, 85, 0},
        {"the space bar's ends", 34, 75, 0},
        {"row 3, column 0", 5, 80, -1},
        {"row 3, column 7", 119, 80, -1},
        {"left of the picture", -1, 10, -1},
        {"below it", 76, 95, -1},
        {"right of it", 154, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureGridKey(c.a, c.b), c.key);
    }
    EXPECT_EQ(PictureKeyUnit(9, 1488), 0x05D8);   // tet
    EXPECT_EQ(PictureKeyUnit(11, 1488), 0x05DB);  // kaf before final kaf
    EXPECT_EQ(PictureKeyUnit(12, 1488), 0x05DA);
    EXPECT_EQ(PictureKeyUnit(1, 224), 0xE0);
    EXPECT_EQ(PictureKeyUnit(1, 97), 0x61);
    EXPECT_EQ(PictureKeyUnit(27, 1488), 0x05EA);
    EXPECT_EQ(PictureKeyUnit(0, 1488), u' ');
    EXPECT_EQ(PictureKeyUnit(28, 1488), 0);
    EXPECT_EQ(PictureKeyUnit(-1, 1488), 0);
}

// Opening the box and confirming it unchanged stores the same string, in
// every mode, whatever the stored string holds.
TEST(SearchKeyboard, BoxTextGivesTheStoredStringBack) {
    const std::vector<std::string> stored = {
        "cba",
        "a*b?c",
        "E1 z",  // 0x45, bet with dagesh, comes back as itself
        std::string("\x10\x14\x59\x7B\x61"),
        std::string(33, 'b'),
        "",
        "\x7C\xCC\xFF",
    };
    for (int32_t base : {1488, 224, 97}) {
        for (const std::string& s : stored) {
            SCOPED_TRACE(std::to_string(base) + " " + s);
            uint8_t in[kSearchStringCapacity] = {};
            std::memcpy(in, s.data(), s.size());
            char16_t units[kSearchStringCapacity];
            SearchBoxUnits(in, base, units);
            uint8_t out[kSearchStringCapacity];
            ConvertSearchText(units, base, out);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out)), s);
        }
    }
    // Letters come back as the mode's letters, not mirrored.
    const uint8_t cba[] = {'c', 'b', 'a', 0};
    char16_t units[kSearchStringCapacity];
    SearchBoxUnits(cba, 1488, units);
    EXPECT_EQ(std::u16string(units), u"\u05D2\u05D1\u05D0");
}

TEST(SearchKeyboard, PastedTextAsTyped) {
    TypedUnit out[40];
    // A pointed word in reading order: bet with dagesh and sheva, resh with
    // qamats, alef; points dropped, each letter left of the caret.
    int n = PastedAsTyped(u"\uFB31\u05B0\u05E8\u05B8\u05D0", 1488, out, 40);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0].unit, 0x05D1);
    EXPECT_EQ(out[1].unit, 0x05E8);
    EXPECT_EQ(out[2].unit, 0x05D0);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(out[i].leftOfCaret);
    // Cantillation and direction marks vanish, line breaks become one space,
    // digits go after the caret; in legacy mode letters are the mode's.
    n = PastedAsTyped(u"\u202B\u05E9\u0591\u05C1\r\n12", 224, out, 40);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[0].unit, 0xF9);
    EXPECT_EQ(out[1].unit, u' ');
    EXPECT_EQ(out[2].unit, u'1');
    EXPECT_FALSE(out[2].leftOfCaret);
    // At most capacity units; text without Hebrew is left to the box.
    EXPECT_EQ(PastedAsTyped(u"\u05D0\u05D1\u05D2\u05D3", 1488, out, 2), 2);
    EXPECT_EQ(PastedAsTyped(u"plain text", 1488, out, 40), 0);
    EXPECT_EQ(PastedAsTyped(u"", 1488, out, 40), 0);
    EXPECT_EQ(HebrewBaseLetter(0xFB4B), 0x05D5);
    EXPECT_EQ(HebrewBaseLetter(0xFB1E), 0);
    EXPECT_EQ(HebrewBaseLetter(0xFB1F), 0);
}

}  // namespace
