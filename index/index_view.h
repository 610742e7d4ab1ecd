// The index tree: the index records laid out as right-aligned, right-to-left
// lines indented by level, with a shown and an open state per line, painted
// on a Surface, scrolled by whole lines, hit-tested, opened and closed.
//
// index_view.cpp:  creation, fonts, layout, tree state.
// index_paint.cpp: painting, markers and scrolling.
// index_focus.cpp: the keyboard's focus line (index/index_focus.h).
#pragma once
#include <cstdint>

#include "store/char_code.h"
#include "index/index_format.h"
#include "view/point_ink.h"
#include "view/surface.h"
#include "view/font_record.h"
#include "view/text_view.h"  // GlyphWidths

// --- result codes ---
constexpr int kIndexDone = 0;
constexpr int kIndexNoView = -1;
constexpr int kIndexNoData = 2;
constexpr int kIndexBadData = 0xFFFC;
constexpr int kIndexNoMemory = 0xFFFE;
// HitTestIndex: a click below the last painted line.
constexpr int32_t NoLine = INT32_MIN;

// The line array grows 128 lines at a time and stays within 16-bit counts.
constexpr int kIndexLineGrowth = 128;
constexpr int kMaxIndexLines = 65408;

constexpr int kMarkerSize = 9;
constexpr int kMarkerGap = 4;  // between the text and its marker

// One laid-out line. All lines of one entry share id, indent and (after
// layout) the shown and open bits.
struct IndexLine {
    uint32_t textOffset;  // first code of the line in the index data, stored order
    uint16_t length;      // codes on the line
    uint16_t id;          // the entry's id
    int32_t x;            // left edge of the text box, never left of the view
    int32_t extent;       // pixel width of the text
    int32_t height;       // text height of the entry's font: the line's advance
    uint8_t flags;        // the entry's flags; shown and open change afterwards
    uint8_t indent;       // the entry's nesting level: the tree is built from it
    bool continuation;    // not the entry's first line
};

// The marker bitmaps (201, 202, 203), owned by the caller.
struct IndexMarkers {
    BitmapHandle closed;
    BitmapHandle open;
    BitmapHandle page;
};

// One font per style (flags & 0x1F), made on first use.
struct IndexFontNode {
    IndexFontNode* next;
    FontHandle font;  // nullptr when it could not be made (tried again on the next use)
    uint8_t style;
    bool measured;       // widths filled for the view's mode
    GlyphWidths widths;  // advances of codes 16..127: layout and glyph drawing
    PointInk ink;
};

// Walks over the lines are bounded by lineCount: a line whose data flags
// were only shown and open bits reads 0 once both are cleared.
struct IndexView {
    IndexLine* lines;  // lineCount lines and an all-zero one (lineCapacity + 1 in all); owned
    Surface* dc;       // not owned
    uint8_t* data;     // the index data, owned from the first layout on
    uint32_t dataLength;
    int32_t paintedCount;  // lines drawn by the last paint
    FontRecord font;       // face and size (displayBase is not read: mode is)
    DisplayMode mode;
    IndexMarkers markers;
    IndexFontNode* fonts;
    IndexFontNode* selected;  // node selected last
    ConversionBuffer units;   // owned
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t firstShown;  // shown lines above the top of the area
    uint16_t shownCount;
    uint16_t lineCount;
    uint16_t lineCapacity;
    uint16_t maxFirst;
    int32_t focus;         // first line of the focused entry, or kNoFocus
    uint32_t paintSerial;  // counts the paints: a caller's overlay knows it was wiped
};

constexpr int32_t kNoFocus = -1;

// Pairs (id, open bit) for every shown entry in data order, ended by id 0.
struct TreePair {
    uint16_t id;
    uint16_t open;  // kEntryOpen or 0
};
using TreeSnapshot = TreePair;

// rect is left, top, right, bottom. capacity > 0 allocates that many lines
// (plus the terminator); one that cannot be had leaves it to the first
// layout. nullptr without a dc or when the view cannot be allocated.
IndexView* CreateIndexView(Surface* dc, const Rect& rect, const FontRecord& font, DisplayMode mode,
                           const IndexMarkers& markers, int capacity);
// Frees data, lines and the conversion buffer, deletes every font, and frees
// the view when freeObject.
void DestroyIndexView(IndexView* view, bool freeObject);

// Lays the records of data out for the view's width. Takes data in every
// case: on kIndexDone (and on a kIndexNoMemory that cut the list short) it
// becomes the view's data, otherwise it is freed and the view keeps its lines
// and data. kIndexNoData without data, kIndexBadData without a first entry.
// The view's own data laid out again keeps the focus on the same entry (it
// may be hidden until the tree state is restored); new data drops it.
int LayoutIndex(IndexView* view, uint8_t* data, uint32_t length);
// Stores the size and lays the view's own data out again.
int ResizeIndexView(IndexView* view, int32_t width, int32_t height);
// Selects the font of style & 0x1F (made on first use) and, with 0x100 in
// style, its colour; returns the font selected before.
FontHandle SelectIndexFont(IndexView* view, uint32_t style);
// The advance table of the font selected last (measured on first use, one
// unit per code as the view's mode converts it); nullptr when that font
// could not be made or is not selected.
const GlyphWidths* SelectedIndexWidths(IndexView* view);
// The largest useful firstShown (0 when nothing is shown), or -1 (nothing
// changed) without lines.
int UpdateMaxFirst(IndexView* view);

// 0, or -1 without view, data or lines. erase fills the area white first.
int PaintIndex(IndexView* view, bool erase);
void DrawMarker(IndexView* view, const IndexLine& line, int32_t y);
// 1 when nothing was painted, else PaintIndex's result; -1 without a view.
int ScrollIndex(IndexView* view, int32_t delta, int redraw, bool clamp);

// An article number (> 0), a negative number after a toggle, 0, or NoLine.
int32_t HitTestIndex(IndexView* view, int32_t x, int32_t y);
// Opens or closes the entry of line (every line of it) and shows or hides
// its children; paints. Returns -(id & 0x3FFF).
int32_t ToggleGroup(IndexView* view, int line);
// First and last line of the entry that holds line (a title that wraps takes
// several lines; the ones after its first are continuations).
int EntryFirstLine(const IndexView* view, int line);
int EntryLastLine(const IndexView* view, int line);
// The first line at or after the scroll position: firstShown shown lines
// are passed over. Painting and hit-testing start there.
int ScrollStartLine(const IndexView* view);
// Shows the lines of line's entry from line on, by step +1 or -1; a group
// shown this way is closed.
void ShowEntryLines(IndexView* view, int line, int step);
// Shows the path to the article's first line, the line and the entry after it.
void RevealArticle(IndexView* view, int article);

// nullptr when nothing is shown; free with FreeTreeSnapshot.
TreeSnapshot* SaveTreeState(IndexView* view);
// Shows and opens exactly the snapshot's entries; every other entry is hidden
// and closed, whatever the data says (a laid-out-again bookmarks group).
// 0, or -1 without view, lines or snapshot.
int RestoreTreeState(IndexView* view, const TreeSnapshot* snapshot);
void FreeTreeSnapshot(TreeSnapshot* snapshot);
