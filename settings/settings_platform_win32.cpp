/*
 * Win32 side of the marker bitmaps and the quit message; markers that loaded are owned by the
 * caller until passed to PlatformDeleteMarkers.
 */
#include <windows.h>

#include "settings/reader_state.h"
#include "settings/settings_platform.h"

void PlatformLoadMarkers(void* markers[kMarkerCount]) {
    HINSTANCE instance = static_cast<HINSTANCE>(Reader().instance);
    // A null instance would ask for the system's own bitmaps.
    if (!instance) instance = GetModuleHandleW(nullptr);
    for (int i = 0; i < kMarkerCount; ++i)
        markers[i] = LoadBitmapW(instance, MAKEINTRESOURCEW(kFirstMarkerBitmap + i));
}

void PlatformDeleteMarkers(void* markers[kMarkerCount]) {
    // The pointers are not cleared, so the array must not be deleted twice.
    for (int i = 0; i < kMarkerCount; ++i)
        if (markers[i]) DeleteObject(static_cast<HBITMAP>(markers[i]));
}

void PlatformPostQuit(int exitCode) {
    PostQuitMessage(exitCode);
}
