// The internal one-byte character code and its conversion to the 16-bit units
// handed to the platform's text functions.
#pragma once
#include <cstdint>

// Glyph-mapping modes (DisplayBase): Unicode, or a legacy one-byte Hebrew
// font with its letters at 224 or at 97.
constexpr int32_t kDisplayBaseUnicode = 1488;
constexpr int32_t kDisplayBaseLegacy = 224;
constexpr int32_t kDisplayBaseLegacyLatin = 97;

// How codes become display units: the mapping mode, and whether a line's
// units are mirrored end to end (the Reverse setting; never with base 97).
// Passed by value, so a caller that wants another mode passes one.
struct DisplayMode {
    int32_t displayBase;
    bool reverse;
};

inline bool IsUnicodeMode(int32_t displayBase) {
    return displayBase == kDisplayBaseUnicode;
}
inline bool IsUnicodeMode(const DisplayMode& mode) {
    return IsUnicodeMode(mode.displayBase);
}

// A caller-owned output buffer reused across conversions; it only grows.
// capacity counts codes: a buffer for n codes holds 2n + 2 units.
struct ConversionBuffer {
    char16_t* units;
    int32_t capacity;
};

// One code's Unicode units; second == 0 means a single unit. In a two-unit
// pair the first is the vowel point and the second the letter (display order).
struct UnitPair {
    char16_t first;
    char16_t second;
};

constexpr uint8_t kFirstMappedCode = 0x10;
constexpr uint8_t kLastMappedCode = 0x7B;

// The vowel points, each stored before the letter it goes with: hiriq ..
// hataf segol over or under it, holam at its left edge.
constexpr uint8_t kFirstPointCode = 21;
constexpr uint8_t kLastVowelCode = 30;
constexpr uint8_t kHolamCode = 31;
inline bool IsPointCode(uint8_t code) {
    return code >= kFirstPointCode && code <= kHolamCode;
}

// Defined for 16..123; any other code maps to itself (0 maps to 0).
UnitPair UnicodeMap(uint8_t code);
// Defined for 16..123, 0 = nothing in a legacy font; other codes map to themselves.
uint8_t LegacyMap(uint8_t code);

// Converts at most count codes (stopping early at a 0) for the mode. With a buffer the result belongs to it and
// is valid until the next call through it; without one the caller frees the
// result with PlainFree. extra (optional) receives the ExtraUnits count.
// Returns nullptr when no output buffer can be had.
char16_t* MapToDisplay(const uint8_t* codes, int32_t count, DisplayMode mode, ConversionBuffer* buffer,
                       int32_t* extra);

// Mirrors the first n units in place and swaps bracket pairs; returns 0, or 1
// (units unchanged) when the scratch buffer cannot be allocated.
int MirrorUnits(char16_t* units, int32_t n);

// The module-level buffer shared by drawing, measuring and the clipboard.
ConversionBuffer& SharedConversionBuffer();
