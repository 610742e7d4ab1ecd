// The Win32-only part of the settings store.
#pragma once
#include <windows.h>

#include "settings/stored_checks.h"

// A global memory block (GMEM_MOVEABLE, as the print dialogs want a
// DEVMODE handle) holding the stored value, or defaultHandle when the value
// is missing, empty or unreadable. The caller owns the block.
HGLOBAL ReadSettingGlobal(const char16_t* name, HGLOBAL defaultHandle);

// Writes "Top", "Left", "Width", "Height" and "showCmd" of the main window.
void SaveWindowPlacement(HWND window);
// Moves the window to the stored placement, when a size is stored, and shows
// it with the stored show command (defaultShow when none or unusable).
void RestoreWindowPlacement(HWND window, int defaultShow);
// CheckPlacement against the work areas of every monitor there is now.
Placement CheckPlacementOnScreen(int32_t left, int32_t top, int32_t width, int32_t height, int32_t showCommand,
                                 int32_t processShowCommand);
