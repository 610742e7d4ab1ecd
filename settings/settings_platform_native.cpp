#include "settings/settings_platform.h"

// No bitmaps and no message loop natively.
void PlatformLoadMarkers(void* markers[kMarkerCount]) {
    for (int i = 0; i < kMarkerCount; ++i) markers[i] = nullptr;
}

void PlatformDeleteMarkers(void* /*markers*/[kMarkerCount]) {}

void PlatformPostQuit(int /*exitCode*/) {}
