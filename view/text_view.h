// One pane of text: a decoded article, its laid-out lines, a scroll position,
// an optional search hit and a cache of the fonts its paragraphs need, each
// with a table of glyph widths. Drawing goes through a Surface.
//
// text_view.cpp: creation, destruction, the font cache and measuring.
// layout.cpp:    LayoutText and the line array.
// paint.cpp:     painting, scrolling and the search highlight.
// line_geometry: where the lines are (view/line_geometry.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/article_records.h"
#include "store/article_store.h"
#include "view/font_record.h"
#include "view/point_ink.h"
#include "view/surface.h"

// --- StyleFlags: selects a font and, on request, a text colour ---
constexpr uint32_t kStylePlain = 0x0001;         // part of the key only
constexpr uint32_t kStyleSmall = 0x0002;         // size * 6 / 8, or 14 pt for size 0
constexpr uint32_t kStyleLarge = 0x0004;         // size * 5 / 4, or 20 pt; wins over small
constexpr uint32_t kStyleBold = 0x0008;          // weight 700
constexpr uint32_t kStyleDisplayOrder = 0x0010;  // part of the key only
constexpr uint32_t kStyleSetColour = 0x0100;     // selecting also sets the text colour
constexpr uint32_t kStyleSetColourAlt = 0x0200;  // same effect as 0x100
constexpr uint32_t kStyleEightPoint = 0x1000;    // 8 pt unless large or small
constexpr uint32_t kStyleKeyMask = 0x101F;       // bits that pick the cache entry
constexpr uint32_t kStyleBlueMask = 0x000C;      // large + bold: painted blue

// The record format (flags byte, second byte, tail zeros) is the store's:
// store/article_records.h and store/article_store.h.

// --- result codes ---
constexpr int kLayoutDone = 0;
constexpr int kLayoutNoView = -1;
constexpr int kLayoutNoText = 2;
constexpr int kLayoutBadData = 0xFFFC;
constexpr int kLayoutNoMemory = 0xFFFE;
constexpr int kResizeBadSize = -5;
constexpr int kGrowNoMemory = -2;

// Line array growth: 128 entries at a time (plus the terminator), at most
// 65,408 entries in use.
constexpr int kLineGrowth = 128;
constexpr int kMaxLineCapacity = 65408;

// Glyph widths, entry i for internal code 16 + i (codes 16..127). A new table
// is marked unmeasured by 0xFFFF in entry 0 and 0xBAAD in entry 1.
constexpr int kGlyphWidthCount = 112;
constexpr uint16_t kUnmeasured0 = 0xFFFF;
constexpr uint16_t kUnmeasured1 = 0xBAAD;
struct GlyphWidths {
    uint16_t width[kGlyphWidthCount];
};

struct FontCacheEntry {
    FontCacheEntry* next;
    FontHandle font;  // nullptr once released or when it could not be made
    // The font from before a change that could not be remade while it was
    // selected: deleted once it is not, or with the view.
    FontHandle retired;
    uint32_t key;     // StyleFlags & 0x101F
    GlyphWidths widths;
    PointInk ink;  // vowel-point ink shifts of font, measured on first glyph drawing
};

// One laid-out line (one row; a blank row follows when flags carry 0x80).
struct LineEntry {
    uint16_t offset;      // article offset of the first counted code in stored order
    uint16_t count;       // codes of the line's text (label excluded); 0 for a rule
    uint16_t x;           // left edge in dc coordinates (32-bit positions stored in 16 bits)
    uint16_t labelWidth;  // label column width on a labelled first line, else 0
    uint16_t width;       // measured width of the counted codes; a rule's length
    uint16_t height;      // tmHeight of the paragraph's font
    uint8_t flags;        // record flags; 0x80 only on a paragraph's last line; 0 = terminator
};

// A selected passage: reading places [from, to) (view/selection.h says what
// a place is), none when they are equal, and the colours it is painted in.
struct ViewSelection {
    int32_t from;
    int32_t to;
    Colour text;
    Colour back;
};
constexpr Colour kSelectionTextDefault = kColourWhite;
constexpr Colour kSelectionBackDefault = 0x800000;  // navy, until the system's colours are given

struct TextView {
    LineEntry* lines;           // capacity + 1 entries, ended by an all-zero entry; owned
    Surface* dc;                // never released by the view
    uint8_t* text;              // the decoded article laid out, or nullptr; owned (PlainFree)
    uint32_t textBytes;         // what may be read of text (its records, the ending 0 and the tail)
    int32_t paintedRows;        // rows covered by the last paint, blank rows included
    FontRecord font;            // the view's own copy of the display font settings
    bool reverse;               // mirror each line's units (the Reverse setting), with font.displayBase
                                // the view's display mode
    FontCacheEntry* fontCache;  // most recent first; owned
    GlyphWidths* widths;        // the table of the font selected last
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t firstRow;
    uint16_t rowCount;
    uint16_t lineCount;
    uint16_t capacity;
    uint16_t lastPageStart;
    uint16_t hitStart;
    uint16_t hitEnd;
    ViewSelection selection;  // the passage selected in this pane (view/selection.h)
    uint16_t markStart;  // a span tinted under the text (a followed quote); 0, 0 for none
    uint16_t markEnd;
};

// round(a * b / c) as the Win32 MulDiv does it (halves away from zero); -1
// when c is 0 or the result overflows 32 bits.
int32_t PortableMulDiv(int32_t a, int32_t b, int32_t c);

// The point size a style asks for, from the view's size (0 = the face's
// default, which stays 0 unless small, large or 8-point applies).
int32_t StylePointSize(int32_t size, uint32_t styleFlags);

// --- text view object and font cache (text_view.cpp) ---

// The display mode the view maps its codes with.
inline DisplayMode TextViewMode(const TextView* view) {
    return DisplayMode{view->font.displayBase, view->reverse};
}

// nullptr without a dc or when the record cannot be had. rect may be null.
// A capacity that cannot be allocated leaves the view without lines.
TextView* CreateTextView(Surface* dc, const Rect* rect, const FontRecord& font, int capacity);
// Releases the text, the lines and every cached font; frees the record too
// when releaseRecord is true.
void DestroyTextView(TextView* view, bool releaseRecord);
// Selects the style's font (creating it on first use) and returns the font
// that was selected before; the caller puts it back. Returns nullptr without a
// view. When the font cannot be made nothing is selected and the font
// selected now is returned, so putting it back is harmless.
FontHandle SelectStyle(TextView* view, uint32_t styleFlags);
// Puts a new entry for key at the head of the cache and makes its font;
// nullptr when the entry or the font cannot be had.
FontHandle AddStyleFont(TextView* view, uint32_t key);
// (Re)creates the entry's font from the view's FontRecord and marks its table
// unmeasured. Does not delete a font the entry held.
FontHandle CreateStyleFont(TextView* view, FontCacheEntry* entry);
// Points view->widths at the table of the entry holding font and measures it
// when isNew or when it is still marked unmeasured. font must be selected.
void MeasureGlyphWidths(TextView* view, FontHandle font, bool isNew);
// Measures display-order codes from a table: width in = allowance, count in =
// most codes; out = codes that fit and their width. Zero-width codes are
// always taken.
void SumGlyphWidths(const GlyphWidths* table, const uint8_t* codes, int32_t* width, int32_t* count);
// Measures reading-order codes with the platform, in mode's mapping (never
// mirrored: the fit counts from the first code). width/count as above; the
// fit and its width are counted in codes (a two-unit code fits only whole).
void MeasureFit(Surface* dc, DisplayMode mode, const uint8_t* codes, int32_t* width, int32_t* count);

// --- line layout (layout.cpp) ---

// Lays the article out for the view's width. Returns kLayoutDone,
// kLayoutNoView, kLayoutNoText, kLayoutBadData or kLayoutNoMemory. On success
// the view owns text. The dc's font is put back before returning.
int LayoutText(TextView* view, uint8_t* text, bool release);
// LayoutText over a text of which size bytes may be read (a decoded
// article's length and its zero tail): its records are walked by the
// checked record walker, which never reads past them.
int LayoutTextSized(TextView* view, uint8_t* text, size_t size, bool release);
// -1 without a view, -5 for a width or height of 0 or less; otherwise
// stores them and lays the view's own text out again.
int ResizeTextView(TextView* view, int width, int height);
// Grows the line array when index has reached capacity: 0, or -2 when memory
// runs out or the limit is reached (the list is then ended at index).
int GrowLineEntries(TextView* view, int index);
// The first row from which the end of the article fills the view; -1 (and
// nothing changed) without lines or rows.
int ComputeLastPageStart(TextView* view);

// --- painting, scrolling and the search highlight (paint.cpp) ---

// 0, or -1 when the view, its text or its lines are missing (or what
// PaintHighlight returns when a hit is set).
int PaintTextView(TextView* view, bool clearBackground);
// PaintTextView onto surface (an off-screen bitmap's) in place of the view's
// own; the view's fonts and glyph tables serve it, and its own surface is
// left as it was. A null surface is the view's own.
int PaintTextViewOn(TextView* view, Surface* surface, bool clearBackground);
// Paints whole lines on surface from line firstLine at the view's top, as a
// printed page does (no clearing, no highlight). Returns the first line it
// did not reach, or -1 when the view, its text or its lines are missing.
int32_t PaintTextViewFrom(TextView* view, Surface* surface, int32_t firstLine);
// -1 without a view; otherwise re-creates the cached fonts, lays out, paints.
int SetTextViewFont(TextView* view, const FontRecord& font);
// Takes font and re-creates the cached fonts only: 0, or -1 without a view.
// The caller lays out (and paints) when it is ready to.
int ReplaceTextViewFont(TextView* view, const FontRecord& font);
// The article offset of the line shown at the top, or -1 without lines.
int TopLineOffset(const TextView* view);
// ScrollTextView's results besides a paint's.
constexpr int kScrollNoView = -1;
constexpr int kScrollUnmoved = 1;
constexpr int kScrollMovedUnpainted = 3;  // moved, no repaint asked
// kScrollNoView, kScrollUnmoved, kScrollMovedUnpainted, or the paint's result.
int ScrollTextView(TextView* view, int delta, bool repaint, bool stopAtEnd);
// 1 when a line shows offset, its label included (the line is then at the
// top, or the last page is), 0 otherwise.
int ScrollToOffset(TextView* view, int offset);
// The search hit the view highlights: stored codes [start, end); 0, 0 for none.
void SetHitSpan(TextView* view, int32_t start, int32_t end);
int PaintHighlight(TextView* view);
// The span tinted behind its own text: stored codes [start, end); 0, 0 for none.
void SetMarkSpan(TextView* view, int32_t start, int32_t end);
// The tint of the marked span: a pale blue, apart from the search's yellow.
constexpr Colour kColourMarkTint = 0x00FFE6C8u;
// Draws again, blue on yellow, the part of the run of count codes drawn from x
// on the line at y (lineHeight high) that lies in the hit.
void HighlightRun(TextView* view, const uint8_t* run, int count, int x, int y, int lineHeight);
// Glyph by glyph in Unicode mode (DrawGlyphRun), else one run (DrawUnits).
void DrawRun(TextView* view, const uint8_t* codes, int count, int x, int y, int width, int height);
void DrawGlyphRun(TextView* view, const uint8_t* codes, int count, const Rect& box);
// The horizontal reach of the area a run is painted in: a point's ink may
// pass its letter's cell but is clipped here.
struct ClipSpan {
    int32_t left;
    int32_t right;
};
// The glyph painter under DrawGlyphRun, for any area: count display-order
// codes drawn one by one leftwards from box.right (one run would be reordered
// by the platform's bidirectional pass and show mirrored), each letter with
// its advance in widths, its point on the font's anchors when ink places
// glyphs (ink may be null: points by their measured ink or by DrawTextW).
// Draws in the surface's background mode, which should be transparent: an
// opaque cell would wipe the point drawn over its neighbour.
void DrawGlyphs(Surface* dc, const GlyphWidths* widths, PointInk* ink, const uint8_t* codes, int count,
                const Rect& box, const ClipSpan& clip);
// Converts count codes and draws them with DrawTextW 0x825 in the box.
void DrawUnits(Surface* dc, DisplayMode mode, const uint8_t* codes, int count, int x, int y, int width,
               int height);
// DrawUnits in opaque mode with the two colours; puts colours and mode back.
void DrawUnitsColoured(Surface* dc, DisplayMode mode, const uint8_t* codes, int count, int x, int y, int width, int height,
                       Colour textColour, Colour backColour);
// Fills (left, top)-(left + width, top + height) with a stock brush.
void FillBox(Surface* dc, int left, int top, int width, int height, int stockBrush);
