// The glyph-mapping mode the export code renders with, and its one door to
// the character code's conversion. Copying and printing take the mode as a
// value, so they never change the reader's stored Flags or font.
#pragma once
#include <cstdint>

#include "store/char_code.h"

// DisplayBase and the effective Reverse step. Defined here until
// store/char_code.h has it; then this definition goes.
struct DisplayMode {
    int32_t displayBase;
    bool reverse;
};

// The clipboard counts every base above 256 as Unicode (RTF goes out).
constexpr int32_t kClipboardUnicodeAbove = 256;

inline bool ClipboardIsUnicode(DisplayMode mode) {
    return mode.displayBase > kClipboardUnicodeAbove;
}

// The mode a clipboard copy renders with: in Unicode mode the Reverse step is
// inverted, so the stored display order comes out in reading order when
// Reverse is off.
inline DisplayMode ClipboardRenderMode(DisplayMode pane) {
    if (ClipboardIsUnicode(pane)) pane.reverse = !pane.reverse;
    return pane;
}

// MapToDisplay for an explicit mode: same result, ownership and failure as
// MapToDisplay (store/char_code.h) would give with that DisplayBase and
// Reverse bit.
char16_t* ExportMapToDisplay(const uint8_t* codes, int32_t count, DisplayMode mode, ConversionBuffer* buffer,
                             int32_t* extra);
