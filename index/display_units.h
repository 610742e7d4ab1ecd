// The display mode the index draws and measures with, and the one place in
// this folder where codes become display units.
#pragma once
#include <cstdint>

#include "store/char_code.h"

// DisplayBase and the effective Reverse bit, handed in by the caller. This
// is the shape store/char_code.h is getting; drop this copy once it has it.
#ifndef KELVAR_HAVE_DISPLAY_MODE
#define KELVAR_HAVE_DISPLAY_MODE
struct DisplayMode {
    int32_t displayBase;
    bool reverse;
};
#endif

// MapToDisplay for an explicit mode: at most count codes (stopping at a 0)
// into buffer, which only grows; *extra = units produced - codes consumed.
// nullptr when no buffer can be had.
char16_t* IndexToDisplay(const uint8_t* codes, int32_t count, DisplayMode mode, ConversionBuffer* buffer,
                         int32_t* extra);
