// Where the ink of each zero-advance vowel point lies in one font.
//
// Faces disagree on it: some centre a point's ink on the pen position, others
// put it to the right of the pen, so a point drawn centred in its letter's
// cell lands off the letter by up to several pixels in the latter. The
// glyph painter moves each point's cell by the shift kept here, so that its
// ink is centred in the cell whatever the face; in faces that centre points
// on the pen every shift is 0.
#pragma once
#include <cstdint>

#include "view/surface.h"

constexpr char16_t kFirstPointUnit = 0x05B0;  // sheva
constexpr char16_t kLastPointUnit = 0x05BC;   // dagesh
constexpr int kPointUnitCount = kLastPointUnit - kFirstPointUnit + 1;

struct PointInk {
    FontHandle font;  // the font the shifts were measured in; nullptr = none yet
    int16_t shift[kPointUnitCount];
};

inline bool IsPointUnit(char16_t unit) {
    return unit >= kFirstPointUnit && unit <= kLastPointUnit;
}

// Measures the shifts of every point unit in the font selected on dc, which
// must be font. A unit the surface cannot measure gets 0 (drawn as centred on
// its pen).
void MeasurePointInk(Surface* dc, FontHandle font, PointInk* ink);

// How far to move the cell of unit (negative: to the left) so that its ink,
// drawn centred, is centred in the cell; 0 for other units or without a table.
inline int PointShift(const PointInk* ink, char16_t unit) {
    if (!ink || !IsPointUnit(unit)) return 0;
    return ink->shift[unit - kFirstPointUnit];
}
