// Find All (command 40010, Shift+F3, Shift+Enter in the search dialog): the
// stored search string over the whole text at once, and a window owned by
// the main window that lists every hit, one row each, in reading order:
// the hit's headings, chapter or commentary, and a few words around the hit
// with the hit marked. Up, Down, Page Up, Page Down, Home and End move
// through the rows; Enter or a double click shows the hit as Search Again
// shows one and keeps the list open; Esc closes it. Its place and size are
// kept under the product key ("FindAllLeft", "FindAllTop", "FindAllWidth",
// "FindAllHeight").
#pragma once
#include <windows.h>

struct ReaderWindow;

constexpr const wchar_t* kFindAllClassName = L"KelvarFindAll";

// Runs Find All; owner owns "Not Found!". Returns the number of hits (the
// window shows them), 0 when nothing was found or searched, -1 when memory
// ran out.
int RunFindAll(ReaderWindow& reader, HWND owner);

// The open results window, or null.
HWND FindAllWindow();
// For tests: the rows listed, the selected one and the first one shown (-1
// without a window).
int FindAllRowCount();
int FindAllSelection();
int FindAllTopRow();
