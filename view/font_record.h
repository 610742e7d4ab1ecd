// The display font choice: one in the reader session (kept by the settings
// store), copied into every text view and index view.
#pragma once
#include <cstdint>

#include "store/char_code.h"

struct FontRecord {
    char16_t faceName[32];  // NUL-terminated, at most 31 units; empty = never chosen
    int32_t size;           // points; 0 = the face's default height
    int32_t displayBase;    // glyph-mapping mode: 1488 Unicode, 224 or 97 legacy
};

// A font a pixel or two high is unreadable, and the platform's rasteriser has
// been seen to corrupt its heap putting down some faces' glyphs at that size.
// Every font is made at least this many pixels high, as a character height
// (negative) or a cell height (positive); 0 keeps the face's default.
constexpr int32_t kMinFontPixels = 4;
inline int32_t UsableFontHeight(int32_t height) {
    if (height > 0 && height < kMinFontPixels) return kMinFontPixels;
    if (height < 0 && height > -kMinFontPixels) return -kMinFontPixels;
    return height;
}
