#include "view/point_ink.h"

#include <cstring>
#include <utility>

#include "store/char_code.h"

namespace {
// Beyond this a metric is not a point's: leave such a glyph where it falls.
constexpr int32_t kMaxShift = 512;

constexpr int kMaxClusterUnits = 8;

constexpr char16_t kDagesh = 0x05BC;
constexpr char16_t kShinDot = 0x05C1;
constexpr char16_t kSinDot = 0x05C2;
constexpr char16_t kHolam = 0x05B9;
constexpr char16_t kShin = 0x05E9;
constexpr char16_t kVav = 0x05D5;

// The canonical decompositions of the presentation forms that are not a
// letter with a dagesh (mapiq): shin and sin dots, and vav with holam.
struct Decomposition {
    char16_t form;
    char16_t units[3];
    int count;
};
constexpr Decomposition kDecompositions[] = {
    {0xFB2A, {kShin, kShinDot}, 2},
    {0xFB2B, {kShin, kSinDot}, 2},
    {0xFB2C, {kShin, kDagesh, kShinDot}, 3},
    {0xFB2D, {kShin, kDagesh, kSinDot}, 3},
    {0xFB4B, {kVav, kHolam}, 2},
};

// A letter unit as its letter and marks; other units stay as they are.
int Decompose(char16_t unit, char16_t* out) {
    for (const Decomposition& d : kDecompositions) {
        if (d.form != unit) continue;
        for (int i = 0; i < d.count; ++i) out[i] = d.units[i];
        return d.count;
    }
    // U+FB30..U+FB4A: alef..tav with dagesh, in letter order.
    if (unit >= 0xFB30 && unit <= 0xFB4A) {
        out[0] = static_cast<char16_t>(0x05D0 + (unit - 0xFB30));
        out[1] = kDagesh;
        return 2;
    }
    out[0] = unit;
    return 1;
}

// Where a mark goes among a letter's marks: the order HarfBuzz normalizes
// Hebrew marks into (the one font makers were advised to design for):
// dots, dagesh, rafe, holam, then the vowels below, qubuts, meteg.
int MarkRank(char16_t unit) {
    static constexpr char16_t kOrder[] = {kShinDot, kSinDot, kDagesh, 0x05BF, kHolam, 0x05B1, 0x05B2, 0x05B3,
                                          0x05B5,   0x05B6,  0x05B7,  0x05B8, 0x05B0, 0x05B4, 0x05BB, 0x05BD};
    for (int i = 0; i < static_cast<int>(sizeof kOrder / sizeof kOrder[0]); ++i)
        if (kOrder[i] == unit) return i;
    return 100;  // anything else stays after them, in its order
}

char16_t LetterUnitOf(uint8_t code) {
    UnitPair pair = UnicodeMap(code);
    return pair.second ? pair.second : pair.first;
}

int16_t RoundSixtyFourths(int32_t v) {
    int32_t r = v >= 0 ? (v + 32) / 64 : -((32 - v) / 64);
    if (r > INT16_MAX) r = INT16_MAX;
    if (r < INT16_MIN) r = INT16_MIN;
    return static_cast<int16_t>(r);
}

int16_t Clamp16(int32_t v) {
    return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

UnitGlyph MeasureUnitGlyph(Surface* dc, char16_t unit) {
    UnitGlyph u{};
    CharAbc abc;
    if (!unit || !dc->GlyphIndexOf(unit, &u.glyph) || !dc->GetCharAbc(unit, &abc)) return u;
    u.present = true;
    u.inkLeft = Clamp16(abc.abcA);
    u.inkRight = Clamp16(abc.abcA + static_cast<int32_t>(abc.abcB));
    return u;
}

// The units codes 16..127 are drawn as (MeasureGlyphWidths measures the same).
void UnitsOfCode(uint8_t code, char16_t* first, char16_t* second) {
    *first = code;
    *second = 0;
    if (code >= kFirstMappedCode && code <= kLastMappedCode) {
        const UnitPair pair = UnicodeMap(code);
        *first = pair.first;
        *second = pair.second;
    }
}

}  // namespace

// A letter's pixel origin must come out of the shaping as it goes in, and
// its advance near its cell's; anything else is left to the plain placement.
void MeasureClusterPlacement(Surface* dc, uint8_t letterCode, uint8_t pointCode, int32_t advance,
                             ClusterPlacement* p) {
    *p = ClusterPlacement{};
    p->kind = ClusterKind::Plain;
    char16_t units[kMaxClusterUnits];
    int n = ClusterUnits(letterCode, pointCode, units);
    if (n < 2) return;  // a bare letter: nothing to place
    // A presentation form alone is shaped as it is, the font's own glyph
    // for it where it has one (decomposed only where a point follows it).
    const UnitPair pair = UnicodeMap(letterCode);
    if (!pointCode && !pair.second) {
        units[0] = pair.first;
        n = 1;
    }
    ShapedGlyph g[kMaxShapedGlyphs];
    const int ng = dc->ShapeCluster(units, n, g, kMaxShapedGlyphs);
    if (ng <= 0 || ng > kClusterGlyphs) return;
    int base = -1;
    for (int i = 0; i < ng; ++i) {
        if (g[i].advance != 0) {
            if (base >= 0) return;  // two letters: not one cluster
            base = i;
        } else if (!g[i].positioned) {
            return;  // the font has no anchor for this mark
        }
    }
    if (base < 0 || g[base].advance < 0 || g[base].advance > 2 * advance) return;
    if (RoundSixtyFourths(g[base].x64) != 0 || RoundSixtyFourths(g[base].y64) != 0) return;
    uint16_t own = 0;
    const bool sameAdvance = g[base].advance == advance;
    const bool keepLetter =
        sameAdvance && dc->GlyphIndexOf(LetterUnitOf(letterCode), &own) && own == g[base].glyph;
    if (keepLetter && ng == 1) return;  // composed back into the letter as it is
    // A cluster of another advance than the letter's cell (a wider
    // presentation form decomposed before its point) is centred in the
    // cell, as DrawTextW centres a unit.
    const int32_t centre = sameAdvance ? 0 : (advance - g[base].advance) / 2;
    p->kind = keepLetter ? ClusterKind::Marks : ClusterKind::Glyphs;
    for (int i = 0; i < ng; ++i) {
        if (keepLetter && i == base) continue;
        p->glyphs[p->count++] = PlacedGlyph{g[i].glyph,
                                            Clamp16(RoundSixtyFourths(g[i].x64) + centre),
                                            RoundSixtyFourths(g[i].y64),
                                            Clamp16(g[i].inkLeft),
                                            Clamp16(g[i].inkRight),
                                            g[i].advance == 0};
    }
}

void MeasurePointInk(Surface* dc, FontHandle font, PointInk* ink) {
    if (!ink) return;
    ink->font = font;
    std::memset(ink->clusters, 0, sizeof ink->clusters);
    TextMetrics tm{};
    ink->textHeight = (dc && dc->GetMetrics(&tm)) ? tm.tmHeight : 0;
    ink->placesGlyphs = dc && dc->PlacesGlyphs();
    std::memset(ink->units, 0, sizeof ink->units);
    std::memset(ink->points, 0, sizeof ink->points);
    if (ink->placesGlyphs) {
        for (int c = 16; c < 16 + kUnitGlyphCodes; ++c) {
            char16_t first, second;
            UnitsOfCode(static_cast<uint8_t>(c), &first, &second);
            ink->units[c - 16][0] = MeasureUnitGlyph(dc, first);
            ink->units[c - 16][1] = MeasureUnitGlyph(dc, second);
        }
        for (int i = 0; i < kPointUnitCount; ++i)
            ink->points[i] = MeasureUnitGlyph(dc, static_cast<char16_t>(kFirstPointUnit + i));
    }
    for (int i = 0; i < kPointUnitCount; ++i) {
        const char16_t unit = static_cast<char16_t>(kFirstPointUnit + i);
        ink->shift[i] = 0;
        ink->pointAdvance[i] = 0;
        CharAbc abc;
        if (!dc || !dc->GetCharAbc(unit, &abc)) continue;
        const int64_t advance = static_cast<int64_t>(abc.abcA) + abc.abcB + abc.abcC;
        if (advance > 0 && advance < kMaxShift) ink->pointAdvance[i] = static_cast<uint16_t>(advance);
        // Drawn centred, the advance (A + B + C) is centred in the cell and
        // the ink starts A after the pen: its centre then sits (A - C) / 2
        // right of the cell's centre.
        int64_t offset = (static_cast<int64_t>(abc.abcA) - abc.abcC) / 2;
        if (offset > kMaxShift || offset < -kMaxShift) continue;
        ink->shift[i] = static_cast<int16_t>(-offset);
    }
}

const UnitGlyph* GlyphOfPoint(const PointInk* ink, char16_t unit) {
    if (!ink || !ink->placesGlyphs || !IsPointUnit(unit)) return nullptr;
    const UnitGlyph& u = ink->points[unit - kFirstPointUnit];
    return u.present ? &u : nullptr;
}

int ClusterUnits(uint8_t letterCode, uint8_t pointCode, char16_t* units) {
    if (!units || ClusterLetterSlot(letterCode) < 0 || ClusterPointSlot(pointCode) < 0) return 0;
    const UnitPair pair = UnicodeMap(letterCode);
    int n = Decompose(pair.second ? pair.second : pair.first, units);
    if (pair.second) units[n++] = pair.first;  // the letter's own point
    if (pointCode) units[n++] = UnicodeMap(pointCode).first;
    // The marks in the order fonts' mark-to-mark positioning expects them.
    for (int i = 2; i < n; ++i)
        for (int j = i; j > 1 && MarkRank(units[j]) < MarkRank(units[j - 1]); --j)
            std::swap(units[j], units[j - 1]);
    return n;
}

int PlaceAllClusters(Surface* dc, PointInk* ink, const uint16_t* advances) {
    if (!dc || !ink || !advances) return 0;
    int placed = 0;
    for (int code = 0x10; code <= 0x7B; ++code) {
        if (ClusterLetterSlot(static_cast<uint8_t>(code)) < 0) continue;
        for (int slot = 0; slot < kClusterPointSlots; ++slot) {
            const uint8_t point = slot == 0 ? 0 : static_cast<uint8_t>(kFirstPointCode + slot - 1);
            const ClusterPlacement* p =
                PlaceCluster(dc, ink, static_cast<uint8_t>(code), point, advances[code - 16]);
            if (p && p->kind != ClusterKind::Plain) ++placed;
        }
    }
    return placed;
}
