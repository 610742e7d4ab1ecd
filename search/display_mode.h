// How codes become display units: the glyph-mapping mode and the Reverse
// setting, handed to the search as a value.
// TODO(merge): store/char_code.h defines DisplayMode once the reader state
// is owned; then this header only includes it.
#pragma once
#include <cstdint>

struct DisplayMode {
    int32_t displayBase;  // 1488 Unicode, 224 or 97 legacy one-byte fonts
    bool reverse;         // the Reverse setting (Flags 0x800)
};
