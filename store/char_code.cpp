/*
 * Turns the one-byte codes into 16-bit display units through two tables built at compile time, one
 * for Unicode and one for legacy fonts. A conversion picks its table by the display base, writes
 * into a reusable buffer or a fresh one, and may then mirror the whole result. The shared buffer
 * is a single object with no lock, so a second conversion through it overwrites the first one's
 * result.
 */
#include "store/char_code.h"

#include <cstddef>
#include <cstring>

#include "base/alloc.h"

namespace {

constexpr int kTableSize = kLastMappedCode - kFirstMappedCode + 1;

// Both arrays are indexed by code - kFirstMappedCode, so a code must pass InTable before it is
// looked up.
struct MapTables {
    UnitPair unicode[kTableSize];
    uint8_t legacy[kTableSize];
};

constexpr MapTables BuildTables() {
    MapTables t{};
    struct Special {
        uint8_t code;
        char16_t first, second;
        uint8_t legacy;
    };
    // Two-unit rows give the point, then its letter; the legacy column keeps just the letter. Code
    // 0x10 is 0x05B8 with 0x05DA in Unicode but 0xEA alone in a legacy font, and 0x15, a bare
    // point, has 0 there.
    constexpr Special kSpecial[] = {
        {0x10, 0x05B8, 0x05DA, 0xEA}, {0x11, 0x05B8, 0xFB3A, 0xEA}, {0x12, 0x05B0, 0x05DA, 0xEA},
        {0x13, 0x05B0, 0xFB3A, 0xEA}, {0x14, 0xFB48, 0, 0xF8},      {0x15, 0x05B4, 0, 0},
        {0x16, 0x05B8, 0, 0},         {0x17, 0x05B7, 0, 0},         {0x18, 0x05B5, 0, 0},
        {0x19, 0x05B6, 0, 0},         {0x1A, 0x05BB, 0, 0},         {0x1B, 0x05B0, 0, 0},
        {0x1C, 0x05B3, 0, 0},         {0x1D, 0x05B2, 0, 0},         {0x1E, 0x05B1, 0, 0},
        {0x1F, 0x05B9, 0, 0},         {0x41, 0xFB2A, 0, 0xF9},      {0x42, 0xFB2B, 0, 0xF9},
        {0x43, 0xFB2C, 0, 0xF9},      {0x44, 0xFB2D, 0, 0xF9},      {0x45, 0xFB31, 0, 0xE1},
        {0x46, 0xFB32, 0, 0xE2},      {0x47, 0xFB33, 0, 0xE3},      {0x48, 0xFB34, 0, 0xE4},
        {0x49, 0xFB35, 0, 0xE5},      {0x4A, 0xFB36, 0, 0xE6},      {0x4B, 0xFB38, 0, 0xE8},
        {0x4C, 0xFB39, 0, 0xE9},      {0x4D, 0xFB3A, 0, 0xEA},      {0x4E, 0xFB3B, 0, 0xEB},
        {0x4F, 0xFB3C, 0, 0xEC},      {0x50, 0xFB3E, 0, 0xEE},      {0x51, 0xFB40, 0, 0xF0},
        {0x52, 0xFB41, 0, 0xF1},      {0x53, 0xFB44, 0, 0xF4},      {0x54, 0xFB46, 0, 0xF6},
        {0x55, 0xFB47, 0, 0xF7},      {0x56, 0xFB49, 0, 0xF9},      {0x57, 0xFB4A, 0, 0xFA},
        {0x58, 0xFB4B, 0, 0xE5},      {0x59, 0x05B9, 0xFB3C, 0xEC}, {0x5A, 0x05B9, 0x05DC, 0xEC},
    };
    // ASCII keeps its value; the letters alef..tav follow Unicode order and
    // sit at 0xE0.. in the one-byte Hebrew code pages.
    for (int c = kFirstMappedCode; c <= kLastMappedCode; ++c) {
        const int k = c - kFirstMappedCode;
        // 0x61 gives 0x05D0 and 0xE0; the last code, 0x7B, gives 0x05EA and 0xFA.
        if (c >= 0x61) {
            t.unicode[k] = {char16_t(0x05D0 + (c - 0x61)), 0};
            t.legacy[k] = uint8_t(c + 0x7F);
        } else {
            t.unicode[k] = {char16_t(c), 0};
            t.legacy[k] = uint8_t(c);
        }
    }
    // Must follow the general fill, which has already given these codes their own value as a plain
    // character.
    for (const Special& s : kSpecial) {
        t.unicode[s.code - kFirstMappedCode] = {s.first, s.second};
        t.legacy[s.code - kFirstMappedCode] = s.legacy;
    }
    return t;
}

constexpr MapTables kTables = BuildTables();

inline bool InTable(uint8_t code) {
    return code >= kFirstMappedCode && code <= kLastMappedCode;
}

// Reversing the order turns a bracket's open side away from its text, so the bracket is swapped
// too: "(ab" becomes "ba)".
char16_t MirrorBracket(char16_t u) {
    switch (u) {
        case u'(':
            return u')';
        case u')':
            return u'(';
        case u'[':
            return u']';
        case u']':
            return u'[';
        case u'{':
            return u'}';
        case u'}':
            return u'{';
        default:
            return u;
    }
}

}  // namespace

UnitPair UnicodeMap(uint8_t code) {
    if (!InTable(code)) return {char16_t(code), 0};
    return kTables.unicode[code - kFirstMappedCode];
}

uint8_t LegacyMap(uint8_t code) {
    if (!InTable(code)) return code;
    return kTables.legacy[code - kFirstMappedCode];
}

int MirrorUnits(char16_t* units, int32_t n) {
    if (!units || n <= 0) return 0;
    auto* scratch = static_cast<char16_t*>(PlainAlloc(size_t(n) * sizeof(char16_t)));
    if (!scratch) return 1;
    // Works unit by unit, so a point and letter pair comes out with the letter first.
    for (int32_t i = 0; i < n; ++i) scratch[n - 1 - i] = MirrorBracket(units[i]);
    std::memcpy(units, scratch, size_t(n) * sizeof(char16_t));
    PlainFree(scratch);
    return 0;
}

char16_t* MapToDisplay(const uint8_t* codes, int32_t count, DisplayMode mode, ConversionBuffer* buffer,
                       int32_t* extra) {
    if (extra) *extra = 0;
    // A negative count or null codes convert as an empty run, which still yields a terminated
    // string.
    if (count < 0 || !codes) count = 0;

    char16_t* out = nullptr;
    // Capacity is in codes, so this compare is enough even if each code gives two units: 10 codes
    // need at most 20 units and a terminator, and the buffer has 22.
    if (buffer && buffer->units && buffer->capacity >= count) {
        out = buffer->units;
    } else {
        // Worst case every code gives two units, so the walk needs no bounds checks.
        out = static_cast<char16_t*>(PlainAlloc((size_t(count) * 2 + 2) * sizeof(char16_t)));
        // Old contents aren't copied, since the conversion rewrites the buffer from its start. If
        // the allocation fails the buffer is left null with capacity 0, so the next call tries
        // afresh.
        if (buffer) {
            PlainFree(buffer->units);
            buffer->units = out;
            buffer->capacity = out ? count : 0;
        }
        if (!out) return nullptr;
    }

    const int32_t displayBase = mode.displayBase;
    char16_t* w = out;
    int32_t i = 0;
    if (IsUnicodeMode(displayBase)) {
        for (; i < count; ++i) {
            const uint8_t c = codes[i];
            if (c == 0) break;
            if (!InTable(c)) {
                *w++ = c;
                continue;
            }
            const UnitPair p = kTables.unicode[c - kFirstMappedCode];
            *w++ = p.first;
            if (p.second) *w++ = p.second;
        }
    } else {
        for (; i < count; ++i) {
            const uint8_t c = codes[i];
            if (c == 0) break;
            const uint8_t u = InTable(c) ? kTables.legacy[c - kFirstMappedCode] : c;
            // A mapped 0 is dropped, as writing it would end the string early.
            if (u) *w++ = u;
        }
    }
    *w = 0;

    const int32_t produced = int32_t(w - out);
    // Positive when pairs add units, negative when points are dropped: 0x10, 0x61 in Unicode give
    // 3 units from 2 codes, so 1; 0x15, 0x61 in a legacy font give 1 unit, so -1.
    if (extra) *extra = produced - i;  // i = codes consumed

    // Mirror only the units really produced: a count that runs past the
    // terminator must not pull the terminator or stale units into the run.
    if (count > 0 && produced > 0 && displayBase != kDisplayBaseLegacyLatin &&
        mode.reverse)
        MirrorUnits(out, produced);
    return out;
}

ConversionBuffer& SharedConversionBuffer() {
    // Starts without units, so the first conversion through it allocates them.
    static ConversionBuffer shared{nullptr, 0};
    return shared;
}
