// The display mode a clipboard copy renders with. Copying and printing take
// the mode as a value, so they never change the reader's stored Flags.
#pragma once
#include <cstdint>

#include "store/char_code.h"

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
