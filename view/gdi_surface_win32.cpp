/*
 * Carries out the Surface operations as GDI calls on dc_, passing fonts, brushes, pens and bitmaps
 * as opaque handles that are just the GDI handles cast. The measuring and glyph calls take no font
 * argument: they work with the one selected in the dc, so the caller selects it first. The Select
 * methods return the object they displaced, to be put back before the caller deletes its own.
 * ShapeCluster keeps one shaper between calls, and DeleteFontHandle tells it of each font about to
 * go.
 */
#include "view/gdi_surface_win32.h"

#include <cstring>

#include "view/font_record.h"

namespace {

// wchar_t is 16 bits wide on Windows, as char16_t is, so the units can be passed on without a
// copy.
const wchar_t* W(const char16_t* units) {
    return reinterpret_cast<const wchar_t*>(units);
}

RECT ToRect(const Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

}  // namespace

// The caller owns the font and frees it with DeleteFontHandle; null means GDI made none. A height
// of 2 becomes 4, -3 becomes -4 and 0 stays 0.
FontHandle GdiSurface::CreateFontHandle(const FontSpec& fontSpec) {
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = UsableFontHeight(fontSpec.height);
    lf.lfWeight = fontSpec.weight;
    lf.lfUnderline = fontSpec.underline ? 1 : 0;
    // Smooth at every size, whatever the system's default (off on older
    // Windows) and whatever a face's own table asks for small sizes: the
    // points, a pixel or two across, lose their place and weight in black
    // and white.
    lf.lfQuality = CLEARTYPE_QUALITY;
    // ANSI_CHARSET (0) would make the mapper pass over a face without Latin-1
    // coverage, which every Culmus face lacks: DEFAULT_CHARSET lets the face
    // name decide, which is what the user picked in the font dialog.
    // With no face chosen yet (the first run), ask for a Hebrew one, so the
    // text behind the font dialog reads as text rather than empty boxes.
    lf.lfCharSet = fontSpec.faceName[0] ? DEFAULT_CHARSET : HEBREW_CHARSET;
    static_assert(sizeof lf.lfFaceName / sizeof lf.lfFaceName[0] == 32, "LOGFONTW face size");
    // Stops at 31 units, so the last of the 32 stays the zero that ends the name.
    for (int i = 0; i < 31 && fontSpec.faceName[i]; ++i)
        lf.lfFaceName[i] = static_cast<wchar_t>(fontSpec.faceName[i]);
    return FromHfont(CreateFontIndirectW(&lf));
}

// Null means the dc kept the font it had. Passing that null back here later does nothing, so a
// caller can restore without testing it.
FontHandle GdiSurface::SelectFontHandle(FontHandle font) {
    if (!font) return nullptr;
    HGDIOBJ old = SelectObject(dc_, ToHfont(font));
    if (!old || old == HGDI_ERROR) return nullptr;
    return FromHfont(static_cast<HFONT>(old));
}

void GdiSurface::DeleteFontHandle(FontHandle font) {
    if (!font) return;
    // Comes before the deletion, while the handle still names this font: GDI may give the same
    // value to a font made later.
    if (shaper_) shaper_->Forget(ToHfont(font));
    DeleteObject(ToHfont(font));
}

FontHandle GdiSurface::CurrentFont() {
    return FromHfont(static_cast<HFONT>(GetCurrentObject(dc_, OBJ_FONT)));
}

bool GdiSurface::GetMetrics(TextMetrics* metrics) {
    TEXTMETRICW tm;
    if (!metrics || !GetTextMetricsW(dc_, &tm)) return false;
    metrics->tmHeight = tm.tmHeight;
    metrics->tmAscent = tm.tmAscent;
    metrics->tmDescent = tm.tmDescent;
    metrics->tmInternalLeading = tm.tmInternalLeading;
    metrics->tmExternalLeading = tm.tmExternalLeading;
    metrics->tmAveCharWidth = tm.tmAveCharWidth;
    metrics->tmMaxCharWidth = tm.tmMaxCharWidth;
    return true;
}

// The size covers all n units, while fit counts just the leading ones within maxExtent. On failure
// both come back as 0.
bool GdiSurface::MeasureExtentFit(const char16_t* units, int n, int maxExtent, int* fit, Size* size) {
    INT got = 0;
    SIZE sz = {0, 0};
    BOOL ok = GetTextExtentExPointW(dc_, W(units), n, maxExtent, &got, nullptr, &sz);
    if (fit) *fit = ok ? got : 0;
    if (size) *size = Size{ok ? sz.cx : 0, ok ? sz.cy : 0};
    return ok != 0;
}

bool GdiSurface::MeasureExtent(const char16_t* units, int n, Size* size) {
    SIZE sz = {0, 0};
    BOOL ok = GetTextExtentPoint32W(dc_, W(units), n, &sz);
    if (size) *size = Size{ok ? sz.cx : 0, ok ? sz.cy : 0};
    return ok != 0;
}

bool GdiSurface::GetCharAbc(char16_t unit, CharAbc* abc) {
    if (!abc) return false;
    ABC got;
    if (GetCharABCWidthsW(dc_, unit, unit, &got)) {
        *abc = CharAbc{got.abcA, got.abcB, got.abcC};
        return true;
    }
    // Not a TrueType font: the glyph's black box says the same where there is one.
    GLYPHMETRICS gm;
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (GetGlyphOutlineW(dc_, unit, GGO_METRICS, &gm, 0, nullptr, &identity) == GDI_ERROR) return false;
    abc->abcA = gm.gmptGlyphOrigin.x;
    abc->abcB = gm.gmBlackBoxX;
    // What is left of the advance: a cell of 10 with origin 1 and black box 7 leaves 2.
    // gmBlackBoxX is unsigned, and the cast keeps an overhang negative.
    abc->abcC = gm.gmCellIncX - gm.gmptGlyphOrigin.x - static_cast<int32_t>(gm.gmBlackBoxX);
    return true;
}

int GdiSurface::LogPixelsY() {
    return GetDeviceCaps(dc_, LOGPIXELSY);
}

// rect is read and written: with DT_CALCRECT in format, DrawTextW draws nothing and fits the
// rectangle to the text instead.
int GdiSurface::DrawTextUnits(const char16_t* units, int n, Rect* rect, uint32_t format) {
    if (!units || !rect) return 0;
    RECT r = ToRect(*rect);
    // DrawTextW takes a writable buffer only for DT_MODIFYSTRING, never used here.
    int h = DrawTextW(dc_, const_cast<wchar_t*>(W(units)), n, &r, format);
    *rect = Rect{r.left, r.top, r.right, r.bottom};
    return h;
}

Colour GdiSurface::SetTextColour(Colour colour) {
    return SetTextColor(dc_, colour);
}
Colour GdiSurface::GetTextColour() {
    return GetTextColor(dc_);
}
Colour GdiSurface::SetBackColour(Colour colour) {
    return SetBkColor(dc_, colour);
}
int GdiSurface::SetBackMode(int mode) {
    return SetBkMode(dc_, mode);
}
int GdiSurface::GetBackMode() {
    return GetBkMode(dc_);
}

BrushHandle GdiSurface::StockBrush(int stockId) {
    return reinterpret_cast<BrushHandle>(GetStockObject(stockId));
}

BrushHandle GdiSurface::CreateSolidBrushHandle(Colour colour) {
    return reinterpret_cast<BrushHandle>(CreateSolidBrush(colour));
}

void GdiSurface::DeleteBrushHandle(BrushHandle brush) {
    // DeleteObject leaves stock objects alone.
    if (brush) DeleteObject(reinterpret_cast<HBRUSH>(brush));
}

BrushHandle GdiSurface::SelectBrushHandle(BrushHandle brush) {
    if (!brush) return nullptr;
    HGDIOBJ old = SelectObject(dc_, reinterpret_cast<HBRUSH>(brush));
    if (!old || old == HGDI_ERROR) return nullptr;
    return reinterpret_cast<BrushHandle>(old);
}

bool GdiSurface::FillRectBrush(const Rect& rect, BrushHandle brush) {
    if (!brush) return false;
    RECT r = ToRect(rect);
    return FillRect(dc_, &r, reinterpret_cast<HBRUSH>(brush)) != 0;
}

PenHandle GdiSurface::CreatePenHandle(int style, int width, Colour colour) {
    return reinterpret_cast<PenHandle>(CreatePen(style, width, colour));
}

void GdiSurface::DeletePenHandle(PenHandle pen) {
    if (pen) DeleteObject(reinterpret_cast<HPEN>(pen));
}

// GDI does not delete a pen that is still selected, so the returned one goes back into the dc
// before DeletePenHandle gets this one.
PenHandle GdiSurface::SelectPenHandle(PenHandle pen) {
    if (!pen) return nullptr;
    HGDIOBJ old = SelectObject(dc_, reinterpret_cast<HPEN>(pen));
    if (!old || old == HGDI_ERROR) return nullptr;
    return reinterpret_cast<PenHandle>(old);
}

bool GdiSurface::DrawRectangle(int left, int top, int right, int bottom) {
    return Rectangle(dc_, left, top, right, bottom) != 0;
}

bool GdiSurface::BlitBitmap(BitmapHandle bitmap, int x, int y, int width, int height) {
    if (!bitmap) return false;
    HBITMAP bmp = reinterpret_cast<HBITMAP>(bitmap);
    BITMAP info;
    if (!GetObjectW(bmp, sizeof info, &info)) return false;
    HDC mem = CreateCompatibleDC(dc_);
    if (!mem) return false;
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL ok = StretchBlt(dc_, x, y, width, height, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // A bitmap can be selected into just one dc at a time, so the caller's is taken out before the
    // memory dc goes.
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok != 0;
}

bool GdiSurface::DrawGlyphsAt(const uint16_t* glyphs, const int32_t* x, int n, int y, const Rect& clip) {
    if (!glyphs || !x || n <= 0) return false;
    // One call: each glyph's origin is the one before it moved by its dx.
    constexpr int kChunk = 256;
    const RECT r = ToRect(clip);
    bool ok = true;
    for (int start = 0; start < n; start += kChunk) {
        // Runs are cut to fit the stack arrays: 300 glyphs go out as 256 and 44.
        const int count = n - start < kChunk ? n - start : kChunk;
        WORD ids[kChunk];
        INT dx[kChunk];
        for (int i = 0; i < count; ++i) {
            ids[i] = glyphs[start + i];
            // Positions 10, 18, 15 give steps 8, -3, 0. The last step of a run moves nothing, as
            // the next run starts from its own x.
            dx[i] = i + 1 < count ? x[start + i + 1] - x[start + i] : 0;
        }
        // The call stands before && ok, so a failed run makes the result false without stopping
        // the runs after it.
        ok = ExtTextOutW(dc_, x[start], y, ETO_CLIPPED | ETO_GLYPH_INDEX, &r, reinterpret_cast<const wchar_t*>(ids),
                         static_cast<UINT>(count), dx) != 0 && ok;
    }
    return ok;
}

bool GdiSurface::GlyphIndexOf(char16_t unit, uint16_t* glyph) {
    if (!glyph) return false;
    const wchar_t u = static_cast<wchar_t>(unit);
    WORD g = 0xFFFF;
    // 0xFFFF is GDI's mark for a unit the font lacks; *glyph is then left as it was.
    if (GetGlyphIndicesW(dc_, &u, 1, &g, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || g == 0xFFFF) return false;
    *glyph = g;
    return true;
}

// Returns 0, and makes no shaper, while shaping is switched off. Otherwise it shapes for the font
// selected in the dc at this moment.
int GdiSurface::ShapeCluster(const char16_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs) {
    if (!shapesClusters_) return 0;
    if (!shaper_) shaper_ = std::make_unique<ClusterShaper>();
    return shaper_->Shape(dc_, static_cast<HFONT>(GetCurrentObject(dc_, OBJ_FONT)), W(units), n, glyphs,
                          maxGlyphs);
}
