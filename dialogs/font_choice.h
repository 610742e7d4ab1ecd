// The platform-free parts of the Choose Font dialog: the collected face list,
// the size list and the sample text.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kHebrewCharSet = 177;
constexpr int kFontListBlockEntries = 25;

struct FontListEntry {
    FontListEntry* next;
    char16_t faceName[32];
    uint8_t charSet;
    uint8_t blockStart;  // first entry of an allocated block: FreeFontList frees here
};

struct FontFaceList {
    FontListEntry* first;
    FontListEntry* last;
    int freeInBlock;  // unused entries after last in its block
};

// Adds a face from the enumeration. A face the platform reports once per
// character set is kept once; it counts as Hebrew when any report had 177.
// false when no block could be allocated (the enumeration then stops).
bool CollectFaceEntry(FontFaceList& list, const char16_t* faceName, uint8_t charSet);
// The first entry whose face name equals faceName exactly, or null.
const FontListEntry* FindFontFace(const FontFaceList& list, const char16_t* faceName);
// Releases every block once and clears the list.
void FreeFontList(FontFaceList& list);

// The sizes offered, in points.
constexpr int kFontSizeCount = 14;
extern const int32_t kFontSizes[kFontSizeCount];
constexpr int kMaxSizeListItems = kFontSizeCount + 1;

// The size list for a stored size: the fixed sizes with a stored size that is
// not among them inserted once in ascending order (1..71 only: above 72, 0 and
// negatives are not inserted). Returns the item count.
int BuildSizeList(int32_t storedSize, int32_t (&items)[kMaxSizeListItems]);
// The item that a prefix search for the stored size's "%d" text selects
// (the list box's LB_SELECTSTRING from the top), or -1: none for size 0.
int SizeListSelection(int32_t storedSize, const int32_t* items, int count);
// "%d" of value into out (at least 12 units); returns the length.
int FormatSize(int32_t value, char16_t* out);
// A size item's text read back: decimal digits, 10 * value + digit; the
// empty text gives 0. Stops at the first unit that is not a digit.
int32_t ParseSizeText(const char16_t* text);

// Zoom: one step up (step > 0) or down (step < 0) from size. Small sizes
// step through the offered ones; where those lie far apart, by about a
// tenth of the size, taking an offered size on the way. Size itself at
// either end of the list; a size beyond an end steps to that end. The
// face's default (0) counts as 12.
int32_t ZoomFontSize(int32_t size, int step);

// The 27 units base + 26 down to base + 0, then a terminator.
constexpr int kSampleUnits = 27;
void MakeSampleText(int32_t base, char16_t (&out)[kSampleUnits + 1]);
