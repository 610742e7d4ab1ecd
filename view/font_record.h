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
