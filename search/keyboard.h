// Hebrew input for the search box, without the window: the Latin keys of the
// standard Israeli layout, the keyboard picture's grid and letters, the
// box's text for a stored search string, and pasted text turned into the
// units a typist would have entered. The box holds display order: every
// letter goes to the left of the one before it.
#pragma once
#include <cstdint>

// The 31 keys and the Windows-1255 byte each gives.
constexpr int kKeyMapSize = 31;
extern const char kKeyMapKeys[kKeyMapSize + 1];
extern const uint8_t kKeyMapBytes[kKeyMapSize];

// The letter codes of picture keys 1..27 (alef .. tav, each final form after
// its ordinary form).
extern const char kPictureLetters[28];

// The keyboard picture: three rows of nine 17 x 25 keys over a space bar.
constexpr int kPictureWidth = 154;
constexpr int kPictureHeight = 95;
constexpr int kPictureKeyWidth = 17;
constexpr int kPictureKeyHeight = 25;
constexpr int kPictureSpaceKey = 0;
constexpr int kPictureLastKey = 27;

// What a typed character becomes. insert false: the edit box handles it
// itself (digits, control characters). Otherwise *unit goes left of the
// caret: a key of the layout gives its letter in the display mode (or its
// punctuation), any other character itself.
struct TypedKey {
    bool insert;
    char16_t unit;
};
TypedKey MapTypedUnit(char16_t ch, int32_t displayBase);

// The key under picture pixel (a, b), or -1 when the point is on no key.
int PictureGridKey(int32_t a, int32_t b);

// The unit a picture key inserts (key 0: a space), or 0 outside 0..27.
char16_t PictureKeyUnit(int key, int32_t displayBase);

// The box's text for a stored search string: letter codes become the
// display mode's letters, every other code stays itself, so that confirming
// the box unchanged stores the same string. out holds at least 34 units.
void SearchBoxUnits(const uint8_t* searchString, int32_t displayBase, char16_t* out);

// Pasted text in reading order, as the units a typist enters for it, in the
// order typed: letters (with their points and cantillation marks dropped,
// presentation forms as their base letter) in the display mode, and each
// unit's side of the caret. Returns the number of units written to out
// (at most capacity); 0 when the text holds no Hebrew letter, which is then
// pasted as it is.
struct TypedUnit {
    char16_t unit;
    bool leftOfCaret;  // false: after the caret, as the box puts a digit
};
int PastedAsTyped(const char16_t* text, int32_t displayBase, TypedUnit* out, int capacity);

// The Hebrew base letter of a unit (U+05D0..U+05EA, or a presentation form
// U+FB1D..U+FB4F), 0 for any other unit.
char16_t HebrewBaseLetter(char16_t u);
