// The drawing surface over a real device context: each operation is the one
// GDI (or USER) call it is named after. The surface never obtains or releases
// the dc; whoever made it keeps it alive for the surface's lifetime.
#pragma once
#include <windows.h>

#include <memory>

#include "view/cluster_shaper_win32.h"
#include "view/surface.h"

class GdiSurface : public Surface {
public:
    explicit GdiSurface(HDC dc) : dc_(dc) {}
    GdiSurface(GdiSurface&&) = default;
    GdiSurface& operator=(GdiSurface&&) = default;

    HDC dc() const { return dc_; }
    // Points the surface at another dc (the same window's after a re-get, a
    // list's paint dc). Fonts are not bound to a dc: the ones made through
    // one surface serve every dc.
    void set_dc(HDC dc) { dc_ = dc; }
    // Tests compare the two ways of putting glyphs down, and the placement
    // with and without the shaping engine.
    void set_places_glyphs(bool on) { placesGlyphs_ = on; }
    void set_shapes_clusters(bool on) { shapesClusters_ = on; }

    // Handle conversions for Win32 callers that mix surface and GDI calls.
    static HFONT ToHfont(FontHandle font) { return reinterpret_cast<HFONT>(font); }
    static FontHandle FromHfont(HFONT font) { return reinterpret_cast<FontHandle>(font); }

    FontHandle CreateFontHandle(const FontSpec& fontSpec) override;
    FontHandle SelectFontHandle(FontHandle font) override;
    void DeleteFontHandle(FontHandle font) override;
    FontHandle CurrentFont() override;

    bool GetMetrics(TextMetrics* metrics) override;
    bool MeasureExtentFit(const char16_t* units, int n, int maxExtent, int* fit, Size* size) override;
    bool MeasureExtent(const char16_t* units, int n, Size* size) override;
    bool GetCharAbc(char16_t unit, CharAbc* abc) override;
    int LogPixelsY() override;

    int DrawTextUnits(const char16_t* units, int n, Rect* rect, uint32_t format) override;
    Colour SetTextColour(Colour colour) override;
    Colour GetTextColour() override;
    Colour SetBackColour(Colour colour) override;
    int SetBackMode(int mode) override;
    int GetBackMode() override;

    BrushHandle StockBrush(int stockId) override;
    BrushHandle CreateSolidBrushHandle(Colour colour) override;
    void DeleteBrushHandle(BrushHandle brush) override;
    BrushHandle SelectBrushHandle(BrushHandle brush) override;
    bool FillRectBrush(const Rect& rect, BrushHandle brush) override;
    PenHandle CreatePenHandle(int style, int width, Colour colour) override;
    void DeletePenHandle(PenHandle pen) override;
    PenHandle SelectPenHandle(PenHandle pen) override;
    bool DrawRectangle(int left, int top, int right, int bottom) override;

    bool BlitBitmap(BitmapHandle bitmap, int x, int y, int width, int height) override;

    bool PlacesGlyphs() override { return placesGlyphs_; }
    bool DrawGlyphsAt(const uint16_t* glyphs, const int32_t* x, int n, int y, const Rect& clip) override;
    bool GlyphIndexOf(char16_t unit, uint16_t* glyph) override;
    int ShapeCluster(const char16_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs) override;

private:
    HDC dc_;
    bool placesGlyphs_ = true;
    bool shapesClusters_ = true;
    std::unique_ptr<ClusterShaper> shaper_;  // made on first use
};
