// Where the vowel points go in one font, and how its glyphs are put down.
//
// Points on the font's anchors: a letter and the point stored before it are
// shaped together by the platform's engine, once per pair and font, and the
// point is drawn where the font's own mark positioning puts it, the letter
// keeping its place. A presentation form alone is shaped as it is (the
// font's composed glyph, or what its substitutions make of it); with a
// point after it, it is shaped from its canonical decomposition, the marks
// in the order HarfBuzz normalises Hebrew marks into, so that the font's
// mark-to-mark anchors place a vowel after a dagesh. A mark a font with
// positioning of its own has no anchor for stays at its letter's pen, as
// the font's own shaping leaves it; a cluster of another advance than its
// cell is centred in the cell. Only in a font without any positioning does
// a pair keep the ink-centred placement below.
//
// Ink-centred placement: faces disagree on where a point's ink lies
// relative to its pen; some centre it, others put it to the right, so a
// point drawn centred in its letter's cell lands off the letter by up to
// several pixels in the latter. The glyph painter moves each point's cell by
// the shift kept here, so that its ink is centred in the cell whatever the
// face; in faces that centre points on the pen every shift is 0.
//
// Putting glyphs down: each unit is drawn by its glyph where DrawTextW would
// centre it in its cell, which spares the platform's bidirectional pass over
// every single glyph, and the glyphs of a run go down in one call wherever
// a glyph's ink stays inside the rectangle DrawTextW would clip it to (the
// picture is the same). The glyphs, their ink, the text height and the
// points' advances kept here are what that needs.
#pragma once
#include <cstdint>

#include "store/char_code.h"
#include "view/surface.h"

constexpr char16_t kFirstPointUnit = 0x05B0;  // sheva
constexpr char16_t kLastPointUnit = 0x05BC;   // dagesh
constexpr int kPointUnitCount = kLastPointUnit - kFirstPointUnit + 1;

// The internal codes a cluster can be made of: a letter (one of
// kClusterLetterCount codes, letters with a dagesh, dot or point included)
// and at most one point code stored before it (slot 0: none).
constexpr int kClusterLetterCount = 58;
constexpr int kClusterPointSlots = 12;
constexpr int kClusterGlyphs = 4;

enum class ClusterKind : uint8_t {
    Unmeasured = 0,
    Plain,   // drawn as without shaping: the letter, points ink-centred
    Marks,   // the letter as it is, then the marks in glyphs[] on their anchors
    Glyphs,  // glyphs[] alone, the letter's included (composed or decomposed)
};

struct PlacedGlyph {
    uint16_t glyph;
    int16_t x;        // right of the letter's pen, pixels
    int16_t y;        // below the letter's line, pixels
    int16_t inkLeft;  // its ink from its origin: [inkLeft, inkRight)
    int16_t inkRight;
    bool mark;  // a point (no advance), not a letter
};

// How many times the glyph painter puts a point's glyph down on the same
// spot: smoothed, a dot a pixel or two across carries about half the ink of
// a letter's stroke, twice over about as much.
constexpr int kPointStrikes = 2;

// A unit's glyph in the font and where its ink lies from the origin.
struct UnitGlyph {
    bool present;  // false: the font has no glyph (DrawTextW draws the unit)
    uint16_t glyph;
    int16_t inkLeft;
    int16_t inkRight;
};
constexpr int kUnitGlyphCodes = 112;  // codes 16..127, as the width tables

struct ClusterPlacement {
    ClusterKind kind;
    uint8_t count;
    PlacedGlyph glyphs[kClusterGlyphs];
};

struct PointInk {
    FontHandle font;  // the font all of this was measured in; nullptr = none yet
    int16_t shift[kPointUnitCount];
    uint16_t pointAdvance[kPointUnitCount];  // the points' own advances (0 in every face seen)
    int32_t textHeight;                      // tmHeight: DrawTextW centres a line by it
    bool placesGlyphs;                       // the tables below are measured
    UnitGlyph units[kUnitGlyphCodes][2];     // the units of codes 16..127 (UnicodeMap's pair)
    UnitGlyph points[kPointUnitCount];
    ClusterPlacement clusters[kClusterLetterCount][kClusterPointSlots];
};

inline bool IsPointUnit(char16_t unit) {
    return unit >= kFirstPointUnit && unit <= kLastPointUnit;
}

// Measures the shifts, advances and text height in the font selected on dc,
// which must be font, the glyphs when the surface draws them, and marks
// every cluster unmeasured. A unit the surface cannot measure gets 0 (drawn
// as centred on its pen).
void MeasurePointInk(Surface* dc, FontHandle font, PointInk* ink);

// How far to move the cell of unit (negative: to the left) so that its ink,
// drawn centred, is centred in the cell; 0 for other units or without a table.
inline int PointShift(const PointInk* ink, char16_t unit) {
    if (!ink || !IsPointUnit(unit)) return 0;
    return ink->shift[unit - kFirstPointUnit];
}

// The glyph of a unit drawn for code (second: the second unit of its pair)
// or of a point unit; null when the font has none or it was not measured.
inline const UnitGlyph* GlyphOfCode(const PointInk* ink, uint8_t code, bool second) {
    if (!ink || !ink->placesGlyphs || code < 16 || code >= 16 + kUnitGlyphCodes) return nullptr;
    const UnitGlyph& u = ink->units[code - 16][second ? 1 : 0];
    return u.present ? &u : nullptr;
}
const UnitGlyph* GlyphOfPoint(const PointInk* ink, char16_t unit);

// The slot of a letter code in the cluster table, -1 for other codes.
inline int ClusterLetterSlot(uint8_t code) {
    if (code >= 0x10 && code <= 0x14) return code - 0x10;
    if (code >= 0x41 && code <= 0x5A) return 5 + (code - 0x41);
    if (code >= 0x61 && code <= 0x7B) return 31 + (code - 0x61);
    return -1;
}
// The slot of the point code stored before a letter: 0 for none (code 0),
// 1..11 for codes 21..31, -1 for anything else.
inline int ClusterPointSlot(uint8_t code) {
    if (code == 0) return 0;
    return IsPointCode(code) ? 1 + (code - kFirstPointCode) : -1;
}
// The units the engine shapes for letter code and point code (0: none): the
// letter's canonical decomposition, its own point, then the point. At most
// 8 units; returns their number, 0 for codes outside the table.
int ClusterUnits(uint8_t letterCode, uint8_t pointCode, char16_t* units);

// How letter code with point code (0: none) is drawn in the font selected
// on dc (ink's font), measured on first use: advance is the letter's width
// in the view's table, which the shaped letter must keep. Null for codes
// outside the table.
// Shapes and places one cluster into p (PlaceCluster's first use).
void MeasureClusterPlacement(Surface* dc, uint8_t letterCode, uint8_t pointCode, int32_t advance,
                             ClusterPlacement* p);
inline const ClusterPlacement* PlaceCluster(Surface* dc, PointInk* ink, uint8_t letterCode, uint8_t pointCode,
                                            int32_t advance) {
    if (!dc || !ink) return nullptr;
    const int letter = ClusterLetterSlot(letterCode);
    const int point = ClusterPointSlot(pointCode);
    if (letter < 0 || point < 0) return nullptr;
    ClusterPlacement& p = ink->clusters[letter][point];
    if (p.kind == ClusterKind::Unmeasured) MeasureClusterPlacement(dc, letterCode, pointCode, advance, &p);
    return &p;
}
// Measures every pair of the font now (what the painter does one pair at a
// time); returns how many are placed on the font's anchors.
int PlaceAllClusters(Surface* dc, PointInk* ink, const uint16_t* advances);
