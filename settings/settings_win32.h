// The Win32-only part of the settings store.
#pragma once
#include <windows.h>

// A global memory block (GMEM_MOVEABLE, as the print dialogs want a
// DEVMODE handle) holding the stored value, or defaultHandle when the value
// is missing, empty or unreadable. The caller owns the block.
HGLOBAL ReadSettingGlobal(const char16_t* name, HGLOBAL defaultHandle);

// Writes "Top", "Left", "Width", "Height" and "showCmd" of the main window.
void SaveWindowPlacement(HWND window);
// Moves the window to the stored placement, when a size is stored, and shows
// it with the stored show command (defaultShow when none or unusable).
void RestoreWindowPlacement(HWND window, int defaultShow);
