// Shaping one cluster with the platform's engine (Uniscribe, in every
// Windows since 2000 and in Wine), for GdiSurface::ShapeCluster.
//
// Each font is shaped at its design size (an em of its own units), so the
// mark offsets come out exact and are scaled once to the font's pixel size;
// a mark whose offset is exactly 0 there was not moved by the font, which
// in a font with GPOS is where the font wants it. The
// engine's cache and the design-size font are kept per font until the font
// is forgotten.
#pragma once
#include <windows.h>

#include <vector>

#include "view/surface.h"

class ClusterShaper {
public:
    ClusterShaper() = default;
    ClusterShaper(const ClusterShaper&) = delete;
    ClusterShaper& operator=(const ClusterShaper&) = delete;
    ~ClusterShaper();

    // units in logical order with font selected on dc; see Surface::ShapeCluster.
    int Shape(HDC dc, HFONT font, const wchar_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs);
    // Releases what was kept for font (before it is deleted).
    void Forget(HFONT font);

private:
    struct FontState;
    FontState* StateFor(HDC dc, HFONT font);
    std::vector<FontState*> fonts_;
};
