/*
 * Turns each kind of search input (typed characters, picture clicks, a stored string, pasted text)
 * into the 16-bit units the box holds. Every Hebrew letter is first reduced to an index 0..26 from
 * alef, then added to displayBase, so all routes yield the same unit for a letter. The functions
 * keep no state; the caller inserts the units and moves the caret.
 */
#include "search/keyboard.h"

#include "search/matcher.h"

// Runs parallel to kKeyMapBytes: position k in one belongs to position k in the other, so both
// must change together. 't' is at 19, where the byte is 0xE0, alef.
const char kKeyMapKeys[kKeyMapSize + 1] = "abcdefghijklmnopqrstuvwxyz;.,/'";
const uint8_t kKeyMapBytes[kKeyMapSize] = {
    0xF9, 0xF0, 0xE1, 0xE2, 0xF7, 0xEB, 0xF2, 0xE9, 0xEF, 0xE7, 0xEC, 0xEA, 0xF6, 0xEE, 0xED, 0xF4,
    0x2F, 0xF8, 0xE3, 0xE0, 0xE5, 0xE4, 0x27, 0xF1, 0xE8, 0xE6, 0xF3, 0xF5, 0xFA, 0x2E, 0x2C,
};
// The order swaps each final form with its ordinary one. Key 11 is 'l' (0x6C), index 11, U+05DB;
// key 12 is 'k', index 10, its final form U+05DA.
const char kPictureLetters[28] = "abcdefghijlkmonqprsutwvxyz{";

namespace {

constexpr uint8_t kFirstLetterByte = 0xE0;  // alef in Windows-1255
constexpr uint8_t kLastLetterByte = 0xFA;   // tav
constexpr uint8_t kFirstLetterCode = 0x61;
constexpr uint8_t kLastLetterCode = 0x7B;
constexpr char16_t kAlef = 0x05D0;
constexpr char16_t kTav = 0x05EA;
constexpr int kColumns = 9;
constexpr int kKeyRows = 3;
constexpr int kSpaceFirstColumn = 2;
constexpr int kSpaceLastColumn = 6;

// Base letters of the presentation forms U+FB1D..U+FB4F (0: none).
constexpr char16_t kFormBase[0xFB4F - 0xFB1D + 1] = {
    0x05D9, 0,      0x05F2, 0x05E2, 0x05D0, 0x05D3, 0x05D4, 0x05DB, 0x05DC, 0x05DD,  // FB1D..FB26
    0x05E8, 0x05EA, 0,      0x05E9, 0x05E9, 0x05E9, 0x05E9, 0x05D0, 0x05D0, 0x05D0,  // FB27..FB30
    0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0,      0x05D8, 0x05D9, 0x05DA,  // FB31..FB3A
    0x05DB, 0x05DC, 0,      0x05DE, 0,      0x05E0, 0x05E1, 0,      0x05E3, 0x05E4,  // FB3B..FB44
    0,      0x05E6, 0x05E7, 0x05E8, 0x05E9, 0x05EA, 0x05D5, 0x05D1, 0x05DB, 0x05E4,  // FB45..FB4E
    0,                                                                               // FB4F: a ligature
};

// Points, cantillation marks and the invisible direction and joining
// controls: nothing a typist would enter.
bool Dropped(char16_t u) {
    if (u >= 0x0591 && u <= 0x05C7) {
        // Maqaf, paseq, sof pasuq and nun hafukha are punctuation.
        return u != 0x05BE && u != 0x05C0 && u != 0x05C3 && u != 0x05C6;
    }
    return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
           u == 0xFEFF;
}

// index must be 0..26; the callers check the range first.
char16_t ModeLetter(int32_t index, int32_t displayBase) {
    return char16_t(displayBase + index);
}

}  // namespace

TypedKey MapTypedUnit(char16_t ch, int32_t displayBase) {
    if ((ch >= u'0' && ch <= u'9') || ch < 0x20) return {false, 0};
    char16_t lower = (ch >= u'A' && ch <= u'Z') ? char16_t(ch - u'A' + u'a') : ch;
    for (int k = 0; k < kKeyMapSize; ++k) {
        if (lower != char16_t(static_cast<unsigned char>(kKeyMapKeys[k]))) continue;
        const uint8_t b = kKeyMapBytes[k];
        // Only bytes in the letter range follow the display mode. 'a' gives 0xF9, index 25; 'q'
        // gives 0x2F and stays a slash.
        if (b >= kFirstLetterByte && b <= kLastLetterByte)
            return {true, ModeLetter(b - kFirstLetterByte, displayBase)};
        return {true, char16_t(b)};
    }
    // A space or a real U+05D0 arrives here and is kept unchanged; ConvertSearchText accepts such
    // letters beside the display mode's.
    return {true, ch};
}

int PictureGridKey(int32_t a, int32_t b) {
    // Negative values must go first: -1 / 17 is 0 and would count as a column.
    if (a < 0 || b < 0 || a >= kPictureWidth || b >= kPictureHeight) return -1;
    const int row = b / kPictureKeyHeight;
    int column = a / kPictureKeyWidth;
    if (row < kKeyRows) {
        // The picture's last pixel column is the right edge of the rightmost
        // key, not a tenth column.
        if (column >= kColumns) column = kColumns - 1;
        // Keys count from right to left, rows from the top. Point (0, 0) gives 9; (153, 0) falls
        // in column 9, is clamped to 8 and gives 1.
        return (row + 1) * kColumns - column;
    }
    // The space bar covers pixels 34..118 of the bottom row.
    return column >= kSpaceFirstColumn && column <= kSpaceLastColumn ? kPictureSpaceKey : -1;
}

char16_t PictureKeyUnit(int key, int32_t displayBase) {
    if (key == kPictureSpaceKey) return u' ';
    if (key < 1 || key > kPictureLastKey) return 0;
    return ModeLetter(kPictureLetters[key - 1] - kFirstLetterCode, displayBase);
}

void SearchBoxUnits(const uint8_t* searchString, int32_t displayBase, char16_t* out) {
    int32_t n = 0;
    // A null string gives an empty box; the cap of 33 codes leaves the last of the 34 units for
    // the terminator.
    for (; searchString && n < kSearchStringCodes && searchString[n] != 0; ++n) {
        const uint8_t c = searchString[n];
        out[n] = (c >= kFirstLetterCode && c <= kLastLetterCode)
                     ? ModeLetter(c - kFirstLetterCode, displayBase)
                     : char16_t(c);
    }
    out[n] = 0;
}

char16_t HebrewBaseLetter(char16_t u) {
    if (u >= kAlef && u <= kTav) return u;
    if (u >= 0xFB1D && u <= 0xFB4F) {
        const char16_t base = kFormBase[u - 0xFB1D];
        // The table also holds U+05F2, which lies past tav and so counts as no letter.
        return (base >= kAlef && base <= kTav) ? base : 0;
    }
    return 0;
}

int PastedAsTyped(const char16_t* text, int32_t displayBase, TypedUnit* out, int capacity) {
    if (!text || !out || capacity <= 0) return 0;
    bool hebrew = false;
    for (const char16_t* p = text; *p && !hebrew; ++p) hebrew = HebrewBaseLetter(*p) != 0;
    if (!hebrew) return 0;
    int n = 0;
    for (const char16_t* p = text; *p && n < capacity; ++p) {
        char16_t u = *p;
        if (Dropped(u)) continue;
        // This must precede the control test below, which would drop a tab or line break and join
        // two words. "\r\n" becomes two spaces, of which the second is skipped.
        if (u == u'\t' || u == u'\r' || u == u'\n') u = u' ';
        if (u < 0x20) continue;
        // Line breaks and tabs give one space, not a run.
        if (u == u' ' && n > 0 && out[n - 1].unit == u' ') continue;
        if (char16_t base = HebrewBaseLetter(u)) {
            out[n++] = {ModeLetter(base - kAlef, displayBase), true};
            continue;
        }
        // Digits go after the caret as the box puts them; the rest left of it.
        out[n++] = {u, !(u >= u'0' && u <= u'9')};
    }
    return n;
}
