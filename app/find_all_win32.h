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

#include <vector>

#include "search/find_all.h"
#include "view/gdi_surface_win32.h"
#include "view/wheel_steps.h"

struct ReaderWindow;
struct TextView;

constexpr const wchar_t* kFindAllClassName = L"KelvarFindAll";

// The results window's object. The reader window owns it (ReaderWindow::
// findAll) and the list window keeps a pointer to it from its creation
// (base/window_object_win32.h). It outlives the window, so a new run fills
// the open list again.
struct FindAllList {
    HWND window = nullptr;  // the open list, or null
    ReaderWindow* reader = nullptr;
    std::vector<FoundRow> rows;
    int selected = 0;
    int top = 0;  // first row shown
    int rowHeight = 20;
    GdiSurface surface{nullptr};
    TextView* view = nullptr;  // the pane font's glyph tables and drawing; never holds a text
    double startMs = -1;       // the command's TraceClock, until the first paint
    WheelSteps wheel;          // what the wheel turned short of a row
};

// Runs Find All into reader.findAll; owner owns "Not Found!". Returns the
// number of hits (the window shows them), 0 when nothing was found or
// searched, -1 when memory ran out.
int RunFindAll(ReaderWindow& reader, HWND owner);
