#include "view/cluster_shaper_win32.h"

#include <usp10.h>

#include <cmath>
#include <cstring>

struct ClusterShaper::FontState {
    HFONT font = nullptr;
    LOGFONTW logFont{};      // to tell a reused handle from the font it was
    HFONT design = nullptr;  // the same face at an em of its design units
    SCRIPT_CACHE cache = nullptr;
    SCRIPT_ANALYSIS analysis{};  // a right-to-left Hebrew item
    double scale = 0;            // pixels per design unit at the font's size
    bool positions = false;      // the font has mark positioning of its own (GPOS)
    bool usable = false;
};

namespace {

// Pixels per em of the selected font: the character height it was asked
// for, or its cell less the internal leading when it was asked by cell.
double PixelsPerEm(HDC dc, const LOGFONTW& lf) {
    if (lf.lfHeight < 0) return -static_cast<double>(lf.lfHeight);
    TEXTMETRICW tm;
    if (!GetTextMetricsW(dc, &tm)) return 0;
    return static_cast<double>(tm.tmHeight - tm.tmInternalLeading);
}

int32_t ToSixtyFourths(double v) {
    return static_cast<int32_t>(std::lround(v * 64.0));
}

}  // namespace

ClusterShaper::~ClusterShaper() {
    for (FontState* s : fonts_) {
        if (s->cache) ScriptFreeCache(&s->cache);
        if (s->design) DeleteObject(s->design);
        delete s;
    }
}

void ClusterShaper::Forget(HFONT font) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i]->font != font) continue;
        FontState* s = fonts_[i];
        if (s->cache) ScriptFreeCache(&s->cache);
        if (s->design) DeleteObject(s->design);
        delete s;
        fonts_.erase(fonts_.begin() + static_cast<long>(i));
        return;
    }
}

ClusterShaper::FontState* ClusterShaper::StateFor(HDC dc, HFONT font) {
    LOGFONTW lf{};
    if (!font || GetObjectW(font, sizeof lf, &lf) != sizeof lf) return nullptr;
    for (FontState* s : fonts_) {
        if (s->font != font) continue;
        if (std::memcmp(&s->logFont, &lf, sizeof lf) == 0) return s;
        Forget(font);  // the handle now names another font
        break;
    }
    auto* s = new FontState;
    s->font = font;
    s->logFont = lf;
    fonts_.push_back(s);
    OUTLINETEXTMETRICW otm{};
    otm.otmSize = sizeof otm;
    const double ppem = PixelsPerEm(dc, lf);
    if (!GetOutlineTextMetricsW(dc, sizeof otm, &otm) || otm.otmEMSquare == 0 || ppem <= 0) return s;
    LOGFONTW design = lf;
    design.lfHeight = -static_cast<LONG>(otm.otmEMSquare);
    design.lfWidth = 0;
    s->design = CreateFontIndirectW(&design);
    if (!s->design) return s;
    SCRIPT_ITEM items[3];
    int itemCount = 0;
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = 1;
    const wchar_t alef = 0x05D0;
    if (FAILED(ScriptItemize(&alef, 1, 2, &control, &state, items, &itemCount)) || itemCount != 1) return s;
    s->analysis = items[0].a;
    // A font with positioning of its own leaves a mark it has no anchor for
    // where it is, at its letter's pen; only a font without any has its
    // marks placed by other means.
    const DWORD gpos = 'G' | ('P' << 8) | ('O' << 16) | (static_cast<DWORD>('S') << 24);
    s->positions = GetFontData(dc, gpos, 0, nullptr, 0) != GDI_ERROR;
    s->scale = ppem / otm.otmEMSquare;
    s->usable = s->analysis.fRTL != 0;
    return s;
}

int ClusterShaper::Shape(HDC dc, HFONT font, const wchar_t* units, int n, ShapedGlyph* glyphs,
                         int maxGlyphs) {
    if (!dc || !units || n <= 0 || !glyphs || maxGlyphs <= 0 || n > 16) return 0;
    FontState* s = StateFor(dc, font);
    if (!s || !s->usable) return 0;
    WORD ids[kMaxShapedGlyphs * 2];
    WORD clusters[16];
    SCRIPT_VISATTR attributes[kMaxShapedGlyphs * 2];
    int advances[kMaxShapedGlyphs * 2];
    GOFFSET offsets[kMaxShapedGlyphs * 2];
    ABC total;
    int count = 0;
    SCRIPT_ANALYSIS analysis = s->analysis;
    HGDIOBJ previous = SelectObject(dc, s->design);
    HRESULT hr = ScriptShape(dc, &s->cache, units, n, kMaxShapedGlyphs * 2, &analysis, ids, clusters,
                             attributes, &count);
    if (SUCCEEDED(hr) && count > 0)
        hr = ScriptPlace(dc, &s->cache, ids, count, attributes, &analysis, advances, offsets, &total);
    SelectObject(dc, previous);
    if (FAILED(hr) || count <= 0 || count > maxGlyphs) return 0;
    // Right to left, the glyphs come in visual order: the pen runs from the
    // cluster's left edge, and a mark's offset is from the pen where it
    // stands (its letter's origin, for the mark before it).
    long pen = 0;
    for (int i = 0; i < count; ++i) {
        ShapedGlyph& g = glyphs[i];
        g.glyph = ids[i];
        g.x64 = ToSixtyFourths((pen + offsets[i].du) * s->scale);
        g.y64 = ToSixtyFourths(-offsets[i].dv * s->scale);  // the engine's offsets run upward
        g.positioned = advances[i] == 0 && (s->positions || offsets[i].du != 0 || offsets[i].dv != 0);
        // The advance and ink at the font's own size, hinted as the
        // glyph-width tables measure them.
        ABC abc{};
        const bool measured = GetCharABCWidthsI(dc, ids[i], 1, nullptr, &abc) != 0;
        g.inkLeft = measured ? abc.abcA : INT16_MIN;  // unknown: never drawn with others
        g.inkRight = measured ? abc.abcA + static_cast<int32_t>(abc.abcB) : INT16_MAX;
        g.advance = 0;
        if (advances[i] != 0)
            g.advance = measured ? abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC : -1;
        pen += advances[i];
    }
    return count;
}
