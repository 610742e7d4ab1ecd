// The drawing seam: every GDI call the portable core relies on, behind one
// abstract class. GdiSurface (view/gdi_surface_win32.*) wraps an HDC;
// FakeSurface (view/fake_surface.*) measures with widths a test chooses and
// records every call. No Win32 header is needed to use it.
//
// Method names avoid the Win32 A/W macros (DrawText, CreateFont, ...) and the
// windowsx.h helpers (SelectFont, SelectBrush, ...) so that this header can be
// included before or after <windows.h>.
#pragma once
#include <cstdint>

// COLORREF layout: 0x00BBGGRR.
using Colour = uint32_t;
constexpr Colour kColourBlack = 0x000000;
constexpr Colour kColourWhite = 0xFFFFFF;
constexpr Colour kColourBlue = 0xFF0000;
constexpr Colour kColourYellow = 0x00FFFF;
constexpr Colour kColourRed = 0x0000FF;
// What the colour getters/setters return on failure (CLR_INVALID).
constexpr Colour kColourInvalid = 0xFFFFFFFF;

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct Size {
    int32_t cx;
    int32_t cy;
};

// Opaque handles: on Win32 they carry HFONT, HBRUSH, HPEN and HBITMAP values.
struct SurfaceFont;
struct SurfaceBrush;
struct SurfacePen;
struct SurfaceBitmap;
using FontHandle = SurfaceFont*;
using BrushHandle = SurfaceBrush*;
using PenHandle = SurfacePen*;
using BitmapHandle = SurfaceBitmap*;

// The LOGFONTW fields the system sets; every other field is 0.
struct FontSpec {
    int32_t height;         // lfHeight: < 0 character height, > 0 cell height, 0 default
    int32_t weight;         // lfWeight: 400, 700 (800 for the About link)
    bool underline;         // lfUnderline
    char16_t faceName[32];  // lfFaceName, NUL-terminated
};

// The TEXTMETRICW fields the system reads.
struct TextMetrics {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
};

// ABC widths of one glyph (GetCharABCWidthsW): ink starts abcA after the pen
// position, is abcB wide, and the pen then moves abcC further.
struct CharAbc {
    int32_t abcA;
    uint32_t abcB;
    int32_t abcC;
};

// One glyph of a cluster shaped by the platform's engine (ShapeCluster).
struct ShapedGlyph {
    uint16_t glyph;    // the font's glyph index
    int32_t x64;       // origin right of the cluster's left edge, in 1/64 pixel
    int32_t y64;       // origin below the line's, in 1/64 pixel
    int32_t advance;   // pixels at the selected font's size; 0 for a mark
    int32_t inkLeft;   // the glyph's ink from its origin: [inkLeft, inkRight) pixels
    int32_t inkRight;
    bool positioned;   // a mark the font's own positioning placed (at the pen, too, in a font with GPOS)
};
constexpr int kMaxShapedGlyphs = 8;

// Stock brushes (GetStockObject numbers).
constexpr int kWhiteBrush = 0;  // WHITE_BRUSH
constexpr int kBlackBrush = 4;  // BLACK_BRUSH
// Background modes.
constexpr int kBkTransparent = 1;  // TRANSPARENT
constexpr int kBkOpaque = 2;       // OPAQUE
// DrawTextW format bits the system uses.
constexpr uint32_t kDtCenter = 0x0001;      // DT_CENTER
constexpr uint32_t kDtRight = 0x0002;       // DT_RIGHT
constexpr uint32_t kDtVCenter = 0x0004;     // DT_VCENTER
constexpr uint32_t kDtSingleLine = 0x0020;  // DT_SINGLELINE
constexpr uint32_t kDtNoPrefix = 0x0800;    // DT_NOPREFIX
constexpr uint32_t kDtCentredRun = 0x0825;  // centred both ways, one line, no prefix
// CreatePen style.
constexpr int kPsSolid = 0;  // PS_SOLID

class Surface {
public:
    virtual ~Surface() = default;

    // --- fonts (CreateFontIndirectW, SelectObject, DeleteObject) ---
    // Returns nullptr when the font cannot be made.
    virtual FontHandle CreateFontHandle(const FontSpec& fontSpec) = 0;
    // Selects font and returns the one selected before; nullptr font selects
    // nothing and returns nullptr (as SelectObject fails on a null handle).
    virtual FontHandle SelectFontHandle(FontHandle font) = 0;
    virtual void DeleteFontHandle(FontHandle font) = 0;
    // The font selected now (GetCurrentObject OBJ_FONT).
    virtual FontHandle CurrentFont() = 0;

    // --- measuring, with the selected font ---
    virtual bool GetMetrics(TextMetrics* metrics) = 0;  // GetTextMetricsW
    // GetTextExtentExPointW: *fit = how many of the first n units fit within
    // maxExtent; *size = the extent of all n units.
    virtual bool MeasureExtentFit(const char16_t* units, int n, int maxExtent, int* fit, Size* size) = 0;
    // GetTextExtentPoint32W.
    virtual bool MeasureExtent(const char16_t* units, int n, Size* size) = 0;
    // GetCharABCWidthsW of one unit.
    virtual bool GetCharAbc(char16_t unit, CharAbc* abc) = 0;
    // GetDeviceCaps(LOGPIXELSY).
    virtual int LogPixelsY() = 0;

    // --- drawing ---
    // DrawTextW(units, n, rect, format); returns the text height, 0 on failure.
    virtual int DrawTextUnits(const char16_t* units, int n, Rect* rect, uint32_t format) = 0;
    virtual Colour SetTextColour(Colour colour) = 0;  // returns the old colour
    virtual Colour GetTextColour() = 0;
    virtual Colour SetBackColour(Colour colour) = 0;  // returns the old colour
    virtual int SetBackMode(int mode) = 0;            // returns the old mode, 0 on failure
    virtual int GetBackMode() = 0;

    // --- brushes, pens, rectangles ---
    virtual BrushHandle StockBrush(int stockId) = 0;                      // GetStockObject
    virtual BrushHandle CreateSolidBrushHandle(Colour colour) = 0;        // nullptr on failure
    virtual void DeleteBrushHandle(BrushHandle brush) = 0;                // stock brushes: no-op
    virtual BrushHandle SelectBrushHandle(BrushHandle brush) = 0;         // returns previous
    virtual bool FillRectBrush(const Rect& rect, BrushHandle brush) = 0;  // FillRect
    // FillRect with a stock brush (kWhiteBrush, kBlackBrush).
    bool FillRectStock(const Rect& rect, int stockId) { return FillRectBrush(rect, StockBrush(stockId)); }
    virtual PenHandle CreatePenHandle(int style, int width, Colour colour) = 0;
    virtual void DeletePenHandle(PenHandle pen) = 0;
    virtual PenHandle SelectPenHandle(PenHandle pen) = 0;  // returns previous
    // Rectangle: outlined with the selected pen, filled with the selected brush.
    virtual bool DrawRectangle(int left, int top, int right, int bottom) = 0;

    // --- putting glyphs down by index ---
    // Whether the surface draws glyphs by index (DrawGlyphsAt); when not,
    // every unit goes through DrawTextUnits.
    virtual bool PlacesGlyphs() = 0;
    // ExtTextOutW of glyphs of the selected font by index in one call, glyph
    // i with its origin (top left, as DrawTextW puts a line) at (x[i], y),
    // all clipped to clip; no bidirectional ordering or shaping.
    virtual bool DrawGlyphsAt(const uint16_t* glyphs, const int32_t* x, int n, int y, const Rect& clip) = 0;
    // The selected font's glyph for unit; false when it has none.
    virtual bool GlyphIndexOf(char16_t unit, uint16_t* glyph) = 0;
    // Shapes one cluster (a letter, then its marks, in logical order) right
    // to left with the selected font and the platform's shaping engine, as
    // the font's own substitution and mark positioning make it. Glyphs come
    // in visual order, left to right. Returns their number, 0 when the
    // platform cannot shape it or more than maxGlyphs come out.
    virtual int ShapeCluster(const char16_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs) = 0;

    // --- bitmaps ---
    // StretchBlt (SRCCOPY) of the whole bitmap into (x, y, width, height)
    // through a compatible memory DC; used for the 9 x 9 index markers.
    virtual bool BlitBitmap(BitmapHandle bitmap, int x, int y, int width, int height) = 0;
};
