// Copy, Append to ClipBoard, Copy Without Points and Print on the current pane.
#pragma once
#include "app/reader_window_win32.h"

// The current pane's selection, or its whole article without one; without
// points: the letters alone.
void CopyCurrentPane(ReaderWindow& reader, bool append, bool withoutPoints = false);
void PrintCurrentPane(ReaderWindow& reader);
