// What the settings load and save need from the platform: the index-marker
// bitmaps and the quit message (settings_platform_win32.cpp,
// settings_platform_native.cpp).
#pragma once

constexpr int kMarkerCount = 3;
constexpr int kFirstMarkerBitmap = 201;  // resources 201, 202, 203

// Loads bitmaps 201..203 into markers (null where one is missing).
void PlatformLoadMarkers(void* markers[kMarkerCount]);
// Deletes the loaded ones.
void PlatformDeleteMarkers(void* markers[kMarkerCount]);
// Ends the message loop with exitCode.
void PlatformPostQuit(int exitCode);
