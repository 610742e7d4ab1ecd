// The display font choice: one module-level instance (settings), copied into
// every text view and index view.
#pragma once
#include <cstdint>

struct FontRecord {
    char16_t faceName[32];  // NUL-terminated, at most 31 units; empty = never chosen
    int32_t size;           // points; 0 = the face's default height
    int32_t displayBase;    // glyph-mapping mode: 1488 Unicode, 224 or 97 legacy
};

constexpr int32_t kDisplayBaseUnicode = 1488;
constexpr int32_t kDisplayBaseLegacy = 224;
constexpr int32_t kDisplayBaseLegacyLatin = 97;
