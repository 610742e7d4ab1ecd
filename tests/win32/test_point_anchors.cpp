// Points on the font's own anchors, against HarfBuzz as the reference: for a
// table of letter-and-point pairs in four faces at 21 and 32 pixels, every
// point the reader draws lies within 1 pixel of where HarfBuzz puts it,
// measured on the rendered ink in a DIB. HarfBuzz runs natively before this
// program (point_anchors_reference.py, at build time) and hands its glyphs
// over in a file; the expected picture is those glyphs drawn here, at
// HarfBuzz's positions, so that both sides are rendered alike.
//
// Where HarfBuzz positions no mark of a pair (the face has no anchor for
// it), the reader keeps its ink-centred placement: the pair must then draw
// exactly as with the shaping engine left out. Faces: "Frank Ruehl CLM",
// "David CLM" (Culmus), "Ezra SIL", "DejaVu Sans".
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "store/char_code.h"
#include "view/gdi_surface_win32.h"
#include "view/text_view.h"

namespace {

const char* const kReference = KELVAR_BINARY_DIR "/point_anchors/reference.txt";
const char* const kOutDir = KELVAR_BINARY_DIR "/point_anchors";

struct RefGlyph {
    int glyph, x, y, advance;  // 1/100 pixel; x from the cluster's left edge, y upward
};

struct RefPair {
    std::string face;
    int pixels = 0;
    std::string name;
    std::vector<uint8_t> codes;
    std::vector<RefGlyph> glyphs;
};

std::vector<RefPair> ReadReference() {
    std::vector<RefPair> out;
    FILE* f = std::fopen(kReference, "rb");
    if (!f) return out;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        std::vector<std::string> fields;
        std::string field;
        for (const char* p = line; *p && *p != '\n' && *p != '\r'; ++p) {
            if (*p == '\t') {
                fields.push_back(field);
                field.clear();
            } else {
                field += *p;
            }
        }
        fields.push_back(field);
        if (fields.size() != 5) continue;
        RefPair r;
        r.face = fields[0];
        r.pixels = std::atoi(fields[1].c_str());
        r.name = fields[2];
        std::istringstream codes(fields[3]);
        std::string hex;
        while (codes >> hex) r.codes.push_back(static_cast<uint8_t>(std::strtoul(hex.c_str(), nullptr, 16)));
        std::istringstream glyphs(fields[4]);
        std::string g;
        while (std::getline(glyphs, g, ';')) {
            RefGlyph rg{};
            if (std::sscanf(g.c_str(), "%d,%d,%d,%d", &rg.glyph, &rg.x, &rg.y, &rg.advance) == 4)
                r.glyphs.push_back(rg);
        }
        out.push_back(r);
    }
    std::fclose(f);
    return out;
}

// A top-down 32-bit DIB selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
        SetBkMode(dc_, TRANSPARENT);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void Fill() {
        GdiFlush();
        std::fill(bits_, bits_ + width_ * height_, 0xFFFFFFu);
    }
    // Any trace of ink: small points are only grey.
    std::vector<bool> Ink() const {
        GdiFlush();
        std::vector<bool> mask(static_cast<size_t>(width_ * height_));
        for (int i = 0; i < width_ * height_; ++i) {
            uint32_t p = bits_[i];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            mask[i] = (r * 30 + g * 59 + b * 11) / 100 < 235;
        }
        return mask;
    }
    std::vector<uint32_t> Pixels() const {
        GdiFlush();
        return std::vector<uint32_t>(bits_, bits_ + width_ * height_);
    }
    // Copies the columns from `from`, `width` wide, into a strip at (x, y)
    // (for the pictures kept).
    void CopyTo(Canvas* strip, int x, int y, int from, int width) const {
        GdiFlush();
        BitBlt(strip->dc(), x, y, width, height_, dc_, from, 0, SRCCOPY);
    }
    void Save(const std::string& name) const {
        GdiFlush();
        CreateDirectoryA(kOutDir, nullptr);
        FILE* f = std::fopen((std::string(kOutDir) + "/" + name + ".bmp").c_str(), "wb");
        if (!f) return;
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        const DWORD pixels = static_cast<DWORD>(width_ * height_ * 4);
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof ih;
        fh.bfSize = fh.bfOffBits + pixels;
        ih.biSize = sizeof ih;
        ih.biWidth = width_;
        ih.biHeight = -height_;
        ih.biPlanes = 1;
        ih.biBitCount = 32;
        ih.biCompression = BI_RGB;
        std::fwrite(&fh, sizeof fh, 1, f);
        std::fwrite(&ih, sizeof ih, 1, f);
        std::fwrite(bits_, pixels, 1, f);
        std::fclose(f);
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

struct Span {
    int lo = INT_MAX, hi = INT_MIN;
    void Add(int v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return lo > hi; }
    double centre() const { return (lo + hi + 1) / 2.0; }
};

// The ink in `with` that `without` does not have, as horizontal and vertical spans.
void Added(const std::vector<bool>& with, const std::vector<bool>& without, int width, Span* x, Span* y) {
    for (size_t i = 0; i < with.size(); ++i) {
        if (!with[i] || without[i]) continue;
        x->Add(static_cast<int>(i) % width);
        y->Add(static_cast<int>(i) / width);
    }
}

int Round100(int v) {
    return v >= 0 ? (v + 50) / 100 : -((50 - v) / 100);
}

FontRecord MakeFont(const std::string& face, int points) {
    FontRecord f = {};
    for (size_t i = 0; i < 31 && i < face.size(); ++i) f.faceName[i] = static_cast<char16_t>(face[i]);
    f.size = points;
    f.displayBase = kDisplayBaseUnicode;
    return f;
}

// The point size whose pixel height at 96 dpi is pixels.
int PointsFor(int pixels) {
    for (int p = 1; p < 200; ++p)
        if (MulDiv(p, 96, 72) == pixels) return p;
    return 0;
}

// One face at one size: the reader's view, and a twin without the shaping
// engine (the ink-centred placement).
class FaceSetup {
public:
    FaceSetup(HDC dc, const std::string& face, int pixels, bool shaping) : surface_(dc) {
        surface_.set_shapes_clusters(shaping);
        const Rect area{0, 0, 2000, 200};
        view_ = CreateTextView(&surface_, &area, MakeFont(face, PointsFor(pixels)), 0);
        if (view_) Use();
        wchar_t got[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, got);
        for (const wchar_t* p = got; *p; ++p) actualFace_ += static_cast<char>(*p);
        surface_.GetMetrics(&tm_);
    }
    ~FaceSetup() {
        if (!view_) return;
        // The twins share the dc: none of their fonts may stay selected.
        SelectObject(surface_.dc(), GetStockObject(SYSTEM_FONT));
        DestroyTextView(view_, true);
    }
    TextView* view() { return view_; }
    GdiSurface* surface() { return &surface_; }
    // Selects the view's font on the dc (the twins share one), as painting does.
    FontHandle Use() { return SelectStyle(view_, 0x11); }
    const std::string& actualFace() const { return actualFace_; }
    int lineHeight() const { return tm_.tmHeight; }

private:
    GdiSurface surface_;
    TextView* view_ = nullptr;
    std::string actualFace_;
    TextMetrics tm_{};
};

struct Outcome {
    int anchored = 0, composed = 0, plain = 0;
    double worst = 0;
    std::string failures;
};

class PointAnchorTest : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(PointAnchorTest, PointsLieWithinAPixelOfHarfBuzz) {
    const std::string face = GetParam().first;
    const int pixels = GetParam().second;
    std::vector<RefPair> table;
    for (const RefPair& r : ReadReference())
        if (r.face == face && r.pixels == pixels) table.push_back(r);
    ASSERT_GT(table.size(), 40u) << "no reference in " << kReference;

    Canvas canvas(160, 3 * pixels);
    FaceSetup reader(canvas.dc(), face, pixels, true);
    FaceSetup plain(canvas.dc(), face, pixels, false);
    ASSERT_NE(reader.view(), nullptr);
    ASSERT_EQ(reader.actualFace(), face) << "font package missing";
    GdiSurface* dc = reader.surface();
    const int top = pixels / 2;
    const Rect box{20, top, 120, top + reader.lineHeight()};
    const Rect all{0, 0, canvas.width(), canvas.height()};
    // The pictures kept: the reader's row above HarfBuzz's, one pair per column.
    Canvas strip(static_cast<int>(table.size()) * 60, 2 * canvas.height());
    strip.Fill();

    Outcome o;
    for (size_t k = 0; k < table.size(); ++k) {
        const RefPair& pair = table[k];
        reader.Use();
        const uint8_t letter = pair.codes.back();
        const int n = static_cast<int>(pair.codes.size());
        const int32_t pen = box.right - reader.view()->widths->width[letter - 16];
        char16_t base[8];
        ASSERT_GT(ClusterUnits(letter, 0, base), 0) << pair.name;
        uint16_t baseGlyph = 0;
        ASSERT_TRUE(dc->GlyphIndexOf(base[0], &baseGlyph)) << pair.name;

        canvas.Fill();
        dc->DrawGlyphsAt(&baseGlyph, &pen, 1, top, all);
        const std::vector<bool> letterInk = canvas.Ink();

        canvas.Fill();
        DrawGlyphRun(reader.view(), pair.codes.data(), n, box);
        const std::vector<bool> drawn = canvas.Ink();
        const std::vector<uint32_t> drawnPixels = canvas.Pixels();
        canvas.CopyTo(&strip, static_cast<int>(k) * 60, 0, 70, 60);

        // HarfBuzz's glyphs, rendered here at its positions.
        canvas.Fill();
        bool positioned = true;
        int penHb = 0;
        for (const RefGlyph& g : pair.glyphs) {
            if (g.advance == 0 && g.x == penHb && g.y == 0) positioned = false;
            const uint16_t id = static_cast<uint16_t>(g.glyph);
            const int32_t x = pen + Round100(g.x);
            dc->DrawGlyphsAt(&id, &x, 1, top - Round100(g.y), all);
            penHb += g.advance;
        }
        const std::vector<bool> expected = canvas.Ink();
        canvas.CopyTo(&strip, static_cast<int>(k) * 60, canvas.height(), 70, 60);
        const bool composed = pair.glyphs.size() == 1;

        // The letter stays where it was: where it is drawn as its own glyph,
        // all its ink is there.
        const bool ownLetter = std::any_of(pair.glyphs.begin(), pair.glyphs.end(),
                                           [&](const RefGlyph& g) { return g.glyph == baseGlyph; });
        int lost = 0;
        for (size_t i = 0; i < drawn.size(); ++i) lost += letterInk[i] && !drawn[i];
        if (ownLetter && lost > 0)
            o.failures += " " + pair.name + ": the letter moved (" + std::to_string(lost) + " px)";

        if (!positioned) {
            // No anchor: the ink-centred placement, as without the engine.
            ++o.plain;
            canvas.Fill();
            plain.Use();
            DrawGlyphRun(plain.view(), pair.codes.data(), n, box);
            if (canvas.Pixels() != drawnPixels) o.failures += " " + pair.name + ": not the plain placement";
            continue;
        }
        composed ? ++o.composed : ++o.anchored;
        Span ox, oy, ex, ey;
        Added(drawn, letterInk, canvas.width(), &ox, &oy);
        Added(expected, letterInk, canvas.width(), &ex, &ey);
        if (ox.empty() != ex.empty()) {
            o.failures += " " + pair.name + (ox.empty() ? ": no point drawn" : ": a point HarfBuzz has not");
            continue;
        }
        if (ox.empty()) continue;
        const double dx = std::fabs(ox.centre() - ex.centre());
        const double dy = std::fabs(oy.centre() - ey.centre());
        o.worst = std::max(o.worst, std::max(dx, dy));
        if (dx > 1.0 || dy > 1.0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, " %s: off by %.1f, %.1f px (drawn %d..%d, HarfBuzz %d..%d)",
                          pair.name.c_str(), dx, dy, ox.lo, ox.hi, ex.lo, ex.hi);
            o.failures += buf;
        }
    }
    std::string tag = face + "_" + std::to_string(pixels) + "px";
    std::replace(tag.begin(), tag.end(), ' ', '_');
    strip.Save(tag);

    // What measuring every pair of a font costs, once per font, with the
    // platform's engine (the painter does it one pair at a time, on first
    // use); informational.
    FaceSetup fresh(canvas.dc(), face, pixels, true);
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    FontCacheEntry* entry = fresh.view()->fontCache;
    QueryPerformanceCounter(&t0);
    MeasurePointInk(fresh.surface(), entry->font, &entry->ink);
    const int placed = PlaceAllClusters(fresh.surface(), &entry->ink, fresh.view()->widths->width);
    QueryPerformanceCounter(&t1);
    const double ms =
        static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);

    char line[400];
    std::snprintf(
        line, sizeof line,
        "%s %d px: %zu pairs, %d on anchors, %d composed, %d without an anchor (ink-centred); "
        "worst %.1f px from HarfBuzz; all %d clusters of the font measured in %.1f ms, %d placed by it\n",
        face.c_str(), pixels, table.size(), o.anchored, o.composed, o.plain, o.worst,
        kClusterLetterCount * kClusterPointSlots, ms, placed);
    std::printf("%s", line);
    CreateDirectoryA(kOutDir, nullptr);
    if (FILE* out = std::fopen((std::string(kOutDir) + "/summary.txt").c_str(), "a")) {
        std::fputs(line, out);
        std::fclose(out);
    }
    EXPECT_GT(o.anchored + o.composed, static_cast<int>(table.size()) / 2)
        << "the engine placed hardly anything";
    EXPECT_TRUE(o.failures.empty()) << o.failures;
}

INSTANTIATE_TEST_SUITE_P(Faces, PointAnchorTest,
                         ::testing::Values(std::make_pair("Frank Ruehl CLM", 21),
                                           std::make_pair("Frank Ruehl CLM", 32),
                                           std::make_pair("David CLM", 21), std::make_pair("David CLM", 32),
                                           std::make_pair("Ezra SIL", 21), std::make_pair("Ezra SIL", 32),
                                           std::make_pair("DejaVu Sans", 21),
                                           std::make_pair("DejaVu Sans", 32)),
                         [](const ::testing::TestParamInfo<std::pair<const char*, int>>& info) {
                             std::string name;
                             for (const char* p = info.param.first; *p; ++p)
                                 if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name + std::to_string(info.param.second);
                         });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::remove((std::string(kOutDir) + "/summary.txt").c_str());
    return RUN_ALL_TESTS();
}
