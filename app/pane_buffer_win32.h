// The off-screen bitmap the panes, the band and the lower fill are painted
// into before one blit puts them on the window. It has the client area's
// size, is kept between paints and is made again when that size changes.
// The views keep their window coordinates: the bitmap's origin is the
// client area's.
#pragma once
#include <windows.h>

#include <cstdint>

struct PaneBuffer {
    HDC dc = nullptr;          // memory dc with bitmap selected
    HBITMAP bitmap = nullptr;  // compatible with the window's dc
    HGDIOBJ firstBitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool disabled = false;      // paint straight onto the window (tests compare the two)
    bool inBeginPaint = false;  // a WM_PAINT's BeginPaint is running
    bool erasePainted = false;  // its erase has drawn the picture already
};

// Releases the bitmap and the memory dc (the flags stay).
void ReleasePaneBuffer(PaneBuffer* buffer);
