// The system's wheel setting for WheelLines (view/wheel_steps.h).
#pragma once
#include <windows.h>

#include <cstdint>

// SPI_GETWHEELSCROLLLINES; 3, the system's own default, where it cannot be read.
inline uint32_t SystemWheelLines() {
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    return lines;
}
