// A Surface for tests, fuzzing and benchmarks: glyph widths and metrics are
// what the test chooses, every call is recorded with the state it ran in, and
// the current font, colours, mode, brush and pen are tracked so a test can
// assert that everything was put back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "view/surface.h"

class FakeSurface : public Surface {
public:
    enum class CallKind {
        CreateFont,
        SelectFont,
        DeleteFont,
        GetMetrics,
        MeasureExtentFit,
        MeasureExtent,
        GetCharAbc,
        DrawText,
        SetTextColour,
        SetBackColour,
        SetBackMode,
        CreateBrush,
        DeleteBrush,
        SelectBrush,
        FillRect,
        CreatePen,
        DeletePen,
        SelectPen,
        Rectangle,
        Blit,
        DrawGlyphs,  // DrawGlyphsAt
        GlyphIndex,  // GlyphIndexOf
        Shape,       // ShapeCluster
    };

    struct Call {
        CallKind kind;
        std::u16string units;    // text drawn or measured
        Rect rect{};             // draw/fill/rectangle/blit box; the clip of glyphs put down
        std::vector<uint16_t> glyphs;  // glyphs put down, and their origins
        std::vector<int> x;
        int y = 0;
        uint32_t format = 0;     // DrawText format
        int value = 0;           // mode, max extent, stock id, pen width, glyph index ...
        Colour colour = 0;       // colour argument
        void* handle = nullptr;  // handle argument (font, brush, pen, bitmap)
        // State at the time of the call.
        FontHandle font = nullptr;
        Colour textColour = 0;
        Colour backColour = 0;
        int backMode = 0;
        BrushHandle brush = nullptr;
        PenHandle pen = nullptr;
    };

    struct FontInfo {
        FontSpec fontSpec;
        bool deleted;
    };

    FakeSurface();
    ~FakeSurface() override = default;

    // --- configuration ---
    int defaultWidth = 10;                         // advance of every unit not listed
    std::unordered_map<char16_t, int> unitWidths;  // per-unit advances
    // When set, wins over both: the advance of unit in the font (fontSpec is null
    // for the stock font).
    std::function<int(const FontSpec* fontSpec, char16_t unit)> widthFn;
    TextMetrics metrics{20, 16, 4, 0, 0, 10, 20};                           // for every font ...
    std::function<TextMetrics(const FontSpec* fontSpec)> metricsFn;         // ... unless set
    std::function<CharAbc(const FontSpec* fontSpec, char16_t unit)> abcFn;  // default: 0, advance, 0
    int logPixelsY = 96;
    // Glyphs are put down by index (DrawGlyphsAt) instead of drawn with
    // DrawTextUnits.
    bool placesGlyphs = false;
    // The glyph of a unit in a font, -1 for none; default: the unit's value.
    std::function<int(const FontSpec* fontSpec, char16_t unit)> glyphFn;
    // What the platform's shaping makes of a cluster; default: nothing (0).
    std::function<int(const FontSpec* fontSpec, const char16_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs)>
        shapeFn;
    bool recording = true;   // false: keep state, record nothing (benchmarks)
    long failFontAfter = 0;  // the n-th font creation from now fails (1 = the next)
    bool failAllFonts = false;
    bool failSolidBrush = false;
    bool failMeasure = false;  // extents, metrics and ABC widths report failure

    // --- state ---
    std::vector<Call> calls;
    std::vector<FontInfo> fonts;      // every font created, in order
    std::vector<std::string> misuse;  // selecting/deleting dead or selected objects
    FontHandle StockFont() const;
    BrushHandle StockBrushOf(int stockId) const;
    PenHandle StockPen() const;
    PenHandle currentPen() const { return pen_; }
    BrushHandle currentBrush() const { return brush_; }
    Colour textColour() const { return text_; }
    Colour backColour() const { return back_; }
    int backMode() const { return mode_; }

    // Description of a created font, nullptr for the stock font or an unknown handle.
    const FontSpec* SpecOf(FontHandle font) const;
    int LiveFonts() const;    // created and not deleted
    int LiveBrushes() const;  // solid brushes not deleted
    int LivePens() const;
    void ClearCalls() { calls.clear(); }
    int CountCalls(CallKind kind) const;
    std::vector<Call> CallsOf(CallKind kind) const;
    int UnitWidth(FontHandle font, char16_t unit) const;

    // --- Surface ---
    FontHandle CreateFontHandle(const FontSpec& fontSpec) override;
    FontHandle SelectFontHandle(FontHandle font) override;
    void DeleteFontHandle(FontHandle font) override;
    FontHandle CurrentFont() override { return font_; }
    bool GetMetrics(TextMetrics* out) override;
    bool MeasureExtentFit(const char16_t* units, int n, int maxExtent, int* fit, Size* size) override;
    bool MeasureExtent(const char16_t* units, int n, Size* size) override;
    bool GetCharAbc(char16_t unit, CharAbc* abc) override;
    int LogPixelsY() override { return logPixelsY; }
    int DrawTextUnits(const char16_t* units, int n, Rect* rect, uint32_t format) override;
    Colour SetTextColour(Colour colour) override;
    Colour GetTextColour() override { return text_; }
    Colour SetBackColour(Colour colour) override;
    int SetBackMode(int mode) override;
    int GetBackMode() override { return mode_; }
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
    bool PlacesGlyphs() override { return placesGlyphs; }
    bool DrawGlyphsAt(const uint16_t* glyphs, const int32_t* x, int n, int y, const Rect& clip) override;
    bool GlyphIndexOf(char16_t unit, uint16_t* glyph) override;
    int ShapeCluster(const char16_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs) override;

    // Colour of a solid brush, or of a stock brush (white/black); kColourInvalid if unknown.
    Colour BrushColour(BrushHandle brush) const;

private:
    Call& Record(CallKind kind);
    int FontIndex(FontHandle font) const;  // -1 for stock or unknown
    TextMetrics MetricsOf(FontHandle font) const;

    FontHandle font_;
    Colour text_ = kColourBlack;
    Colour back_ = kColourWhite;
    int mode_ = kBkOpaque;
    BrushHandle brush_;
    PenHandle pen_;
    struct BrushInfo {
        Colour colour;
        bool deleted;
    };
    struct PenInfo {
        int style;
        int width;
        Colour colour;
        bool deleted;
    };
    std::vector<BrushInfo> brushes_;
    std::vector<PenInfo> pens_;
    Call scratch_;  // target of Record when not recording
};
