// The pane layout of the reader window: where the upper pane, the green band,
// the lower pane and the two scroll bars go for a client size, and how far a
// key, a scroll-bar request, a wheel notch or a click moves a pane. The
// arithmetic is portable so that it can be checked without a window; the
// window side (app/panes_win32.cpp) applies it to real child windows.
#pragma once
#include <cstdint>

#include "settings/settings_store.h"
#include "view/wheel_steps.h"

struct TextView;

// Repaint flag codes: the bits, and the codes the reader paints with.
constexpr uint32_t kPaintUpper = 0x001;        // the upper pane
constexpr uint32_t kPaintLower = 0x002;        // fill, band and lower pane
constexpr uint32_t kPaintEraseUpper = 0x100;   // with kPaintUpper: erase it first
constexpr uint32_t kPaintClearClient = 0x200;  // white fill below the toolbar first
constexpr uint32_t kRepaintUpperPane = 0x101;     // a move in the upper pane
constexpr uint32_t kRepaintLowerPane = 0x102;     // a move in the lower pane
constexpr uint32_t kRepaintFromLowerBar = 0x003;  // the lower bar moved its pane
constexpr uint32_t kRepaintWindow = 0x0FF;        // WM_PAINT
constexpr uint32_t kRepaintAll = 0x1FF;           // a new article pair, Reverse
constexpr uint32_t kRepaintCleared = 0x3FF;       // a new pane split

constexpr uint32_t kLayoutReuseSize = 0xBAADF00Du;  // LayoutPanes: the last size given
constexpr int32_t kPaneCapacity = 100;              // line entries each pane starts with

// Where the panes and bars are; the reader window's. The views themselves,
// the current pane and the fraction code are the session's.
struct PaneLayout {
    void* lowerBar;         // HWND beside the lower pane ("Top")
    void* upperBar;         // HWND beside the upper pane ("Bottom")
    void* currentBar;       // bar of the current pane
    int32_t lowerLeft;      // left edge of both panes
    int32_t bandTop;        // first row of the band
    int32_t paneRight;      // right edge of both panes
    int32_t lowerBottom;    // the lower fill reaches 2G below this
    int32_t lastWidth;      // last client size given to LayoutPanes
    int32_t lastHeight;
    bool lowerHidden;      // Minimal: the lower pane and its bar are not shown
    WheelSteps wheel;      // what the wheel turned short of a line
    WheelSteps zoomWheel;  // the same with Ctrl, short of a size step
};

struct PaneBox {
    int32_t x, y, width, height;
};
struct PaneEdges {
    int32_t left, top, right, bottom;
};

// A fraction code n*10+d that can be used as the lower pane's share n/d;
// anything else (d = 0, n > d, out of 1..99, only possible from a stored
// value) becomes the default 12.
int32_t UsableFractionCode(int32_t code);
// height * n / d for the code, truncated toward zero.
int32_t LowerShareFor(int32_t height, int32_t code);

// The panes' starting rectangle: the client rectangle below the toolbar
// (toolbarHeight - 1 down when there is one), less the gutter where it fits.
PaneEdges InitialPaneEdges(int32_t clientWidth, int32_t clientHeight, bool hasToolbar, int32_t toolbarHeight,
                           int32_t gutter);

// The size SplitPanes divides: the client size less 2G where it exceeds 2G,
// less the toolbar's height.
void LayoutSize(int32_t* width, int32_t* height, bool hasToolbar, int32_t toolbarHeight, int32_t gutter);

struct PaneSplit {
    int32_t upperWidth, upperHeight;  // the upper pane's new size
    int32_t paneRight, lowerBottom, bandTop;
    int32_t lowerTop;                 // the lower pane's new top
    int32_t lowerWidth, lowerHeight;  // what the lower pane is asked to resize to
    PaneBox upperBar;
    int32_t lowerBarX, lowerBarY, lowerBarWidth;  // height: LowerBarHeight
    bool lowerHidden;  // no share for the lower pane (Minimal): neither it nor its bar shows
};

// Divides W x H (from LayoutSize) between the panes. upperTop is the upper
// pane's top, lowerLeft both panes' left edge, scrollWidth SM_CXVSCROLL.
PaneSplit SplitPaneGeometry(int32_t width, int32_t height, int32_t upperTop, int32_t lowerLeft,
                            int32_t gutter, int32_t scrollWidth, int32_t fractionCode);
// The lower bar follows the height the lower pane really has, which keeps its
// old value when a resize to 0 is refused (Minimal).
inline int32_t LowerBarHeight(int32_t lowerViewHeight, int32_t gutter) {
    return lowerViewHeight + gutter - 1;
}

// 1 when (x, y) lies in the rectangle widened by the gutter on the left, the
// right and the top (not the bottom).
bool HitBox(int32_t left, int32_t top, int32_t width, int32_t height, int32_t gutter, int32_t x, int32_t y);
bool HitPane(const TextView* view, int32_t gutter, int32_t x, int32_t y);

// Half the rows painted last when the 3-bit page mode at `shift` in flags is
// 2 or 4, otherwise one less than painted.
int32_t PageRows(int32_t paintedRows, uint32_t flags, int shift);
constexpr int kKeyPageModeShift = kFlagKeyPageModeShift;
constexpr int kClickPageModeShift = kFlagClickPageModeShift;

// The virtual keys the panes answer (VK_RETURN, VK_PRIOR ... VK_DOWN).
constexpr unsigned kVkReturn = 0x0D;
constexpr unsigned kVkPrior = 0x21;
constexpr unsigned kVkNext = 0x22;
constexpr unsigned kVkEnd = 0x23;
constexpr unsigned kVkHome = 0x24;
constexpr unsigned kVkLeft = 0x25;
constexpr unsigned kVkUp = 0x26;
constexpr unsigned kVkRight = 0x27;
constexpr unsigned kVkDown = 0x28;

enum class KeyAction { Other, Scroll, PreviousArticle, NextArticle, Search };
// What a WM_KEYDOWN key does; for Scroll, *rows is the signed move.
KeyAction KeyMove(unsigned virtualKey, int32_t paintedRows, uint16_t firstRow, uint16_t lastPageStart,
                  uint32_t flags, int32_t* rows);
// Scroll-bar request codes (SB_LINEUP ... SB_BOTTOM).
constexpr unsigned kSbLineUp = 0;
constexpr unsigned kSbLineDown = 1;
constexpr unsigned kSbPageUp = 2;
constexpr unsigned kSbPageDown = 3;
constexpr unsigned kSbThumbPosition = 4;
constexpr unsigned kSbThumbTrack = 5;
constexpr unsigned kSbTop = 6;
constexpr unsigned kSbBottom = 7;

// Rows a WM_VSCROLL request moves (scroll code, thumb position from wParam).
int32_t ScrollBarRows(unsigned scrollCode, uint16_t thumbPosition, int32_t paintedRows, uint16_t firstRow,
                      uint16_t lastPageStart);
// Click-to-scroll: the signed move for a click at `coordinate` in a pane
// whose middle along the click axis is `middle`.
int32_t ClickRows(int32_t paintedRows, uint32_t flags, int32_t coordinate, int32_t middle);

// Scroll bars follow their panes only when the Flags low byte is 64 or more.
inline bool ScrollBarsFollow(uint32_t flags) {
    return (flags & kFlagScrollBarsOn) != 0;
}
