// Copy, Append to ClipBoard and Print on the current pane.
#pragma once
#include <windows.h>

void CopyCurrentPane(HWND window, bool append);
void PrintCurrentPane(HWND window);
