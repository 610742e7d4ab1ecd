// The internal one-byte character code and its conversion to the 16-bit units
// handed to the platform's text functions.
#pragma once
#include <cstdint>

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

// Defined for 16..123; any other code maps to itself (0 maps to 0).
UnitPair UnicodeMap(uint8_t code);
// Defined for 16..123, 0 = nothing in a legacy font; other codes map to themselves.
uint8_t LegacyMap(uint8_t code);

// Converts at most count codes (stopping early at a 0) for the current
// DisplayBase and Reverse setting. With a buffer the result belongs to it and
// is valid until the next call through it; without one the caller frees the
// result with PlainFree. extra (optional) receives the ExtraUnits count.
// Returns nullptr when no output buffer can be had.
char16_t* MapToDisplay(const uint8_t* codes, int32_t count, ConversionBuffer* buffer, int32_t* extra);

// Mirrors the first n units in place and swaps bracket pairs; returns 0, or 1
// (units unchanged) when the scratch buffer cannot be allocated.
int MirrorUnits(char16_t* units, int32_t n);

// The module-level buffer shared by drawing, measuring and the clipboard.
ConversionBuffer& SharedConversionBuffer();
