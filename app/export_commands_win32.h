// Copy, Append to ClipBoard and Print on the current pane.
#pragma once
#include "app/reader_window_win32.h"

void CopyCurrentPane(ReaderWindow& reader, bool append);
void PrintCurrentPane(ReaderWindow& reader);
