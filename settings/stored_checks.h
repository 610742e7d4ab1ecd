// What the reader can use of a stored value that something else may have
// written (an older build, a cleaning tool, a hand edit). An unusable value
// is replaced by the one the reader would have without it, and what was
// repaired is written back at exit, so the registry heals itself.
#pragma once
#include <cstdint>

// Sizes the font dialog offers go up to 72; twice that still shows text.
constexpr int32_t kMaxFontSize = 144;
// Below this the small style's font is under 4 pixels at 96 dpi: no text to
// read, and a size the platform's rasteriser has crashed on.
constexpr int32_t kMinFontSize = 4;
// The smallest restored window the reader lays out usefully.
constexpr int32_t kMinWindowWidth = 200;
constexpr int32_t kMinWindowHeight = 150;

bool UsableFontSize(int32_t size);        // 0 (the face's default) or 4..144
bool UsableDisplayBase(int32_t base);     // 97, 224 or 1488
// A lower-pane fraction code gives the lower pane n/d of the height (n and d
// its two digits): d above 0 and n below d, so the chapter keeps some height.
bool UsableBottomSection(int32_t code);
// A gutter that leaves both panes at least a line at the smallest default
// window (640 x 480 client, half for the commentary).
bool UsableGutterWidth(int32_t gutter);

struct PlacementRect {
    int32_t left, top, right, bottom;
};

struct Placement {
    bool move;              // move the window to (left, top, width, height)
    bool centre;            // keep its size and centre it on the primary work area
    int32_t left, top, width, height;
    int32_t showCommand;
};

// What RestoreWindowPlacement does with the stored values: nothing stored
// keeps the platform's place; a size missing or too small, or a rectangle
// that meets none of the work areas, is centred on the primary one; a
// minimised, hidden or inactive show command shows the window normally, an unknown
// one takes the process's own.
Placement CheckPlacement(int32_t left, int32_t top, int32_t width, int32_t height, int32_t showCommand,
                         int32_t processShowCommand, const PlacementRect* workAreas, int workAreaCount);
