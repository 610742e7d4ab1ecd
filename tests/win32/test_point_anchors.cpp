// Points on the font's own shaping, against HarfBuzz as the reference: every
// kind of point cluster of the text, in four faces at 21 and 32 pixels, is
// drawn by the reader on a DIB, and its marks' ink lies within 1 pixel of
// HarfBuzz's both ways. HarfBuzz runs natively before this program
// (point_anchors_reference.py, at build time) and hands its glyphs over in a
// file; the expected picture is those glyphs drawn here, at HarfBuzz's
// positions, so that both sides are rendered alike.
//
// Faces: "Frank Ruehl CLM", "David CLM" (Culmus), "Ezra SIL", "DejaVu Sans".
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

// What hb-view draws of a cluster and of its bare letter (pixels from the
// line's top left; a box as x lo, x hi, y lo, y hi).
struct RefPicture {
    int letter[4];
    int added[4];  // the ink the cluster adds to the letter
    double addedInk;
    int cluster[4];
    double letterInk;  // ink sums in pixels of full ink
};

struct RefPair {
    std::string face;
    int pixels = 0;
    std::string name;
    std::vector<uint8_t> codes;
    std::vector<RefGlyph> glyphs;
    RefPicture picture{};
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
        if (fields.size() != 6) continue;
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
        RefPicture& v = r.picture;
        if (std::sscanf(fields[5].c_str(), "%d %d %d %d %d %d %d %d %lf %d %d %d %d %lf", &v.letter[0],
                        &v.letter[1], &v.letter[2], &v.letter[3], &v.added[0], &v.added[1], &v.added[2],
                        &v.added[3], &v.addedInk, &v.cluster[0], &v.cluster[1], &v.cluster[2], &v.cluster[3],
                        &v.letterInk) != 14)
            continue;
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
    // The ink of the pixels in mask, in pixels of full ink.
    double InkSum(const std::vector<bool>& mask) const {
        GdiFlush();
        long sum = 0;
        for (int i = 0; i < width_ * height_; ++i) {
            if (!mask[i]) continue;
            uint32_t p = bits_[i];
            sum += 255 - (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
        }
        return sum / 255.0;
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

// The pieces of ink in `with` that `without` does not have (8-connected),
// each as its boxes' spans: a cluster's marks one by one, where they stand
// apart.
std::vector<std::pair<Span, Span>> Pieces(const std::vector<bool>& with, const std::vector<bool>& without,
                                          int width) {
    std::vector<std::pair<Span, Span>> out;
    std::vector<bool> seen(with.size());
    const int height = static_cast<int>(with.size()) / width;
    for (size_t start = 0; start < with.size(); ++start) {
        if (!with[start] || without[start] || seen[start]) continue;
        Span x, y;
        std::vector<int> todo{static_cast<int>(start)};
        seen[start] = true;
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            x.Add(i % width);
            y.Add(i / width);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = i % width + dx, ny = i / width + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const size_t j = static_cast<size_t>(ny * width + nx);
                    if (!with[j] || without[j] || seen[j]) continue;
                    seen[j] = true;
                    todo.push_back(static_cast<int>(j));
                }
        }
        out.emplace_back(x, y);
    }
    return out;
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

// One face at one size: the reader's view.
class FaceSetup {
public:
    FaceSetup(HDC dc, const std::string& face, int pixels) : surface_(dc) {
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
        SelectObject(surface_.dc(), GetStockObject(SYSTEM_FONT));
        DestroyTextView(view_, true);
    }
    TextView* view() { return view_; }
    GdiSurface* surface() { return &surface_; }
    FontHandle Use() { return SelectStyle(view_, 0x11); }
    const std::string& actualFace() const { return actualFace_; }
    int lineHeight() const { return tm_.tmHeight; }
    PointInk* ink() { return &view_->fontCache->ink; }

private:
    GdiSurface surface_;
    TextView* view_ = nullptr;
    std::string actualFace_;
    TextMetrics tm_{};
};

// How one cluster's drawing compares with HarfBuzz's: the worst distance of
// the marks' ink (what the cluster adds to its bare letter: its centre and
// its edges) and of the whole cluster's ink box, in pixels; against the
// font's glyphs at HarfBuzz's positions drawn here (glyphs) and against
// hb-view's own picture, each measured from its bare letter's ink centre
// (picture).
struct Comparison {
    double glyphs = 0, picture = 0;
    std::string what;                   // empty: within a pixel of HarfBuzz's glyphs
    std::string note;                   // empty: within a pixel of hb-view's picture too
    double markInk = 0, letterInk = 0;  // the reader's, in pixels of full ink
};

double Worst(const Span& a, const Span& b) {
    return std::max(
        {std::fabs(a.centre() - b.centre()), std::fabs(double(a.lo - b.lo)), std::fabs(double(a.hi - b.hi))});
}

Span SpanOf(const int* box, bool empty, double origin) {
    Span s;
    if (empty) return s;
    s.lo = static_cast<int>(std::lround(box[0] - origin));
    s.hi = static_cast<int>(std::lround(box[1] - origin));
    return s;
}

// A span moved by -origin (rounded: origins are whole or half pixels).
Span Moved(const Span& s, double origin) {
    if (s.empty()) return s;
    Span m;
    m.lo = static_cast<int>(std::lround(s.lo - origin));
    m.hi = static_cast<int>(std::lround(s.hi - origin));
    return m;
}

class ClusterBench {
public:
    ClusterBench(const std::string& face, int pixels)
        : pixels_(pixels), canvas_(160, 3 * pixels), reader_(canvas_.dc(), face, pixels) {}
    FaceSetup& reader() { return reader_; }
    Canvas& canvas() { return canvas_; }

    // Draws the cluster both ways and compares; keeps both pictures in strip
    // at column k when there is one.
    Comparison Compare(const RefPair& pair, Canvas* strip, int k) {
        Comparison c;
        reader_.Use();
        GdiSurface* dc = reader_.surface();
        const int top = pixels_ / 2;
        const Rect box{20, top, 120, top + reader_.lineHeight()};
        const Rect all{0, 0, canvas_.width(), canvas_.height()};
        const uint8_t letter = pair.codes.back();
        // The cell's left edge; a cluster of another advance than the
        // cell's is centred in it, as the reader centres every unit.
        const int32_t cellWidth = reader_.view()->widths->width[letter - 16];
        int advance = 0;
        for (const RefGlyph& g : pair.glyphs) advance += g.advance;
        const int32_t pen = box.right - cellWidth + (cellWidth - Round100(advance)) / 2;
        char16_t base[8];
        uint16_t baseGlyph = 0;
        if (ClusterUnits(letter, 0, base) <= 0 || !dc->GlyphIndexOf(base[0], &baseGlyph)) {
            c.what = "no letter glyph";
            return c;
        }
        const std::vector<bool> none(static_cast<size_t>(canvas_.width() * canvas_.height()), false);
        canvas_.Fill();
        dc->DrawGlyphsAt(&baseGlyph, &pen, 1, top, all);
        const std::vector<bool> letterInk = canvas_.Ink();
        c.letterInk = canvas_.InkSum(letterInk);

        canvas_.Fill();
        DrawGlyphRun(reader_.view(), pair.codes.data(), static_cast<int>(pair.codes.size()), box);
        const std::vector<bool> drawn = canvas_.Ink();
        std::vector<bool> marks(drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) marks[i] = drawn[i] && !letterInk[i];
        c.markInk = canvas_.InkSum(marks);
        const int row = (k / kStripColumns) * 2 * canvas_.height();
        if (strip) canvas_.CopyTo(strip, (k % kStripColumns) * 60, row, 70, 60);

        canvas_.Fill();
        // (Its marks struck as often as the reader strikes its points.)
        for (const RefGlyph& g : pair.glyphs) {
            const uint16_t id = static_cast<uint16_t>(g.glyph);
            const int32_t x = pen + Round100(g.x);
            for (int k = 0; k < (g.advance == 0 ? kPointStrikes : 1); ++k)
                dc->DrawGlyphsAt(&id, &x, 1, top - Round100(g.y), all);
        }
        const std::vector<bool> expected = canvas_.Ink();
        if (strip) canvas_.CopyTo(strip, (k % kStripColumns) * 60, row + canvas_.height(), 70, 60);

        Span ox, oy, ex, ey, wx, wy, hx, hy, lx, ly;
        Added(drawn, letterInk, canvas_.width(), &ox, &oy);
        Added(expected, letterInk, canvas_.width(), &ex, &ey);
        Added(drawn, none, canvas_.width(), &wx, &wy);
        Added(expected, none, canvas_.width(), &hx, &hy);
        Added(letterInk, none, canvas_.width(), &lx, &ly);
        const RefPicture& v = pair.picture;
        const bool viewMarks = v.addedInk > 0;
        if (ox.empty() != ex.empty()) {
            c.what = ox.empty() ? "no mark drawn" : "a mark HarfBuzz has not";
            return c;
        }
        c.glyphs = std::max(Worst(wx, hx), Worst(wy, hy));
        if (!ox.empty()) c.glyphs = std::max({c.glyphs, Worst(ox, ex), Worst(oy, ey)});
        // Mark by mark: each piece of ink the cluster adds has one as near
        // in the other drawing, both ways.
        const auto drawnPieces = Pieces(drawn, letterInk, canvas_.width());
        const auto expectedPieces = Pieces(expected, letterInk, canvas_.width());
        auto farthest = [](const std::vector<std::pair<Span, Span>>& from,
                           const std::vector<std::pair<Span, Span>>& to) {
            double worst = 0;
            for (const auto& e : from) {
                double nearest = 1e9;
                for (const auto& d : to)
                    nearest = std::min(nearest, std::max(Worst(d.first, e.first), Worst(d.second, e.second)));
                worst = std::max(worst, nearest);
            }
            return worst;
        };
        if (!drawnPieces.empty() && !expectedPieces.empty())
            c.glyphs = std::max(
                {c.glyphs, farthest(expectedPieces, drawnPieces), farthest(drawnPieces, expectedPieces)});

        // hb-view's picture, from its letter's ink centre, against the
        // reader's from its own.
        const double vcx = (v.letter[0] + v.letter[1] + 1) / 2.0, vcy = (v.letter[2] + v.letter[3] + 1) / 2.0;
        const double rcx = lx.centre(), rcy = ly.centre();
        // Where the ink lies, not how far it reaches: the two rasterisers
        // draw the same mark a pixel larger or smaller.
        auto centre = [](const int* box) { return (box[0] + box[1] + 1) / 2.0; };
        c.picture = std::max(std::fabs((wx.centre() - rcx) - (centre(v.cluster) - vcx)),
                             std::fabs((wy.centre() - rcy) - (centre(v.cluster + 2) - vcy)));
        Span vmx = SpanOf(v.added, !viewMarks, vcx), vmy = SpanOf(v.added + 2, !viewMarks, vcy);
        // (A mark hidden in its letter's ink in one picture has no box there.)
        if (!ox.empty() && viewMarks)
            c.picture = std::max({c.picture, std::fabs((ox.centre() - rcx) - (centre(v.added) - vcx)),
                                  std::fabs((oy.centre() - rcy) - (centre(v.added + 2) - vcy))});
        if (c.glyphs > 1.0 || c.picture > 1.0) {
            const Span mx = Moved(ox, rcx), my = Moved(oy, rcy);
            char buf[200];
            std::snprintf(
                buf, sizeof buf,
                "%.1f px from HarfBuzz's glyphs, %.1f px from hb-view; marks from the letter's centre: "
                "drawn x %d..%d y %d..%d, hb-view x %d..%d y %d..%d",
                c.glyphs, c.picture, mx.lo, mx.hi, my.lo, my.hi, vmx.lo, vmx.hi, vmy.lo, vmy.hi);
            (c.glyphs > 1.0 ? c.what : c.note) = buf + Placements(pair);
        }
        return c;
    }

    static constexpr int kStripColumns = 24;

    // How the reader places the cluster (measured on first use).
    const ClusterPlacement* Placement(const RefPair& pair) {
        reader_.Use();
        const uint8_t letter = pair.codes.back();
        const uint8_t point = pair.codes.size() > 1 ? pair.codes[pair.codes.size() - 2] : 0;
        return PlaceCluster(reader_.surface(), reader_.ink(), letter, point,
                            reader_.view()->widths->width[letter - 16]);
    }

private:
    // The reader's placement of the cluster and HarfBuzz's glyphs, in
    // pixels from the letter's pen, for the failure message.
    std::string Placements(const RefPair& pair) {
        std::string s = "; reader:";
        const ClusterPlacement* p = Placement(pair);
        static const char* const kKinds[] = {"unmeasured", "plain", "marks", "glyphs"};
        if (p) {
            s += std::string(" ") + kKinds[static_cast<int>(p->kind)];
            for (int i = 0; i < p->count; ++i)
                s += " " + std::to_string(p->glyphs[i].glyph) + "@" + std::to_string(p->glyphs[i].x) + "," +
                     std::to_string(p->glyphs[i].y);
        }
        s += "; HarfBuzz:";
        for (const RefGlyph& g : pair.glyphs)
            s += " " + std::to_string(g.glyph) + "@" + std::to_string(Round100(g.x)) + "," +
                 std::to_string(-Round100(g.y));
        return s;
    }

    int pixels_;
    Canvas canvas_;
    FaceSetup reader_;
};

// Every placement of the font moved 2 pixels right: what a broken placement
// looks like to the comparison.
void BreakPlacements(PointInk* ink) {
    for (auto& row : ink->clusters)
        for (ClusterPlacement& p : row)
            for (int i = 0; i < p.count; ++i) p.glyphs[i].x = static_cast<int16_t>(p.glyphs[i].x + 2);
    for (int16_t& s : ink->shift) s = static_cast<int16_t>(s + 2);
}

class PointAnchorTest : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(PointAnchorTest, EveryClusterLiesWithinAPixelOfHarfBuzz) {
    const std::string face = GetParam().first;
    const int pixels = GetParam().second;
    std::vector<RefPair> table;
    for (const RefPair& r : ReadReference())
        if (r.face == face && r.pixels == pixels) table.push_back(r);
    ASSERT_GT(table.size(), 200u) << "no reference in " << kReference;

    ClusterBench bench(face, pixels);
    ASSERT_NE(bench.reader().view(), nullptr);
    ASSERT_EQ(bench.reader().actualFace(), face) << "font package missing";
    const int rows =
        (static_cast<int>(table.size()) + ClusterBench::kStripColumns - 1) / ClusterBench::kStripColumns;
    // The pictures kept: in each row of clusters, the reader's above HarfBuzz's.
    Canvas strip(ClusterBench::kStripColumns * 60, rows * 2 * bench.canvas().height());
    strip.Fill();

    std::string failures, notes;
    int offGlyphs = 0, offPicture = 0, off = 0;
    double worstGlyphs = 0, worstPicture = 0;
    double markInk = 0, letterInk = 0, viewMarkInk = 0, viewLetterInk = 0;
    for (size_t k = 0; k < table.size(); ++k) {
        const Comparison c = bench.Compare(table[k], &strip, static_cast<int>(k));
        worstGlyphs = std::max(worstGlyphs, c.glyphs);
        worstPicture = std::max(worstPicture, c.picture);
        offGlyphs += c.glyphs > 1.0;
        offPicture += c.picture > 1.0;
        if (!c.note.empty()) notes += "\n  " + table[k].name + ": " + c.note;
        markInk += c.markInk;
        letterInk += c.letterInk;
        viewMarkInk += table[k].picture.addedInk;
        viewLetterInk += table[k].picture.letterInk;
        if (c.what.empty()) continue;
        ++off;
        failures += "\n  " + table[k].name + ": " + c.what;
    }
    std::string tag = face + "_" + std::to_string(pixels) + "px";
    std::replace(tag.begin(), tag.end(), ' ', '_');
    strip.Save(tag);

    // The same comparison sees a placement moved by 2 pixels in every cluster
    // that has a mark.
    // (A letter drawn as one glyph of its own, a presentation form alone,
    // has nothing placed to break.)
    BreakPlacements(bench.reader().ink());
    int caught = 0, marked = 0;
    std::string unseen;
    for (const RefPair& pair : table) {
        const ClusterPlacement* p = bench.Placement(pair);
        if (!p ||
            (p->kind == ClusterKind::Plain && pair.codes.size() < 2 && UnicodeMap(pair.codes[0]).second == 0))
            continue;
        ++marked;
        if (!bench.Compare(pair, nullptr, 0).what.empty())
            ++caught;
        else
            unseen += " " + pair.name;
    }

    // What measuring every pair of a font costs, once per font; informational.
    FaceSetup fresh(bench.canvas().dc(), face, pixels);
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    FontCacheEntry* entry = fresh.view()->fontCache;
    QueryPerformanceCounter(&t0);
    MeasurePointInk(fresh.surface(), entry->font, &entry->ink);
    const int placed = PlaceAllClusters(fresh.surface(), &entry->ink, fresh.view()->widths->width);
    QueryPerformanceCounter(&t1);
    const double ms =
        static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);

    const double markRatio = viewMarkInk > 0 ? markInk / viewMarkInk : 0;
    const double letterRatio = viewLetterInk > 0 ? letterInk / viewLetterInk : 0;
    char line[600];
    std::snprintf(
        line, sizeof line,
        "%s %d px: %zu clusters, %d more than 1 px from HarfBuzz (%d from its glyphs, worst %.1f px; %d "
        "from hb-view, worst %.1f px); ink against hb-view's: marks %.2f, letters %.2f; a 2 px break "
        "caught in %d of %d; all %d clusters of the font measured in %.1f ms, %d placed by the engine\n",
        face.c_str(), pixels, table.size(), off, offGlyphs, worstGlyphs, offPicture, worstPicture, markRatio,
        letterRatio, caught, marked, kClusterLetterCount * kClusterPointSlots, ms, placed);
    std::printf("%s", line);
    CreateDirectoryA(kOutDir, nullptr);
    if (FILE* out = std::fopen((std::string(kOutDir) + "/summary.txt").c_str(), "a")) {
        std::fputs(line, out);
        std::fputs((failures + notes + "\n").c_str(), out);
        std::fclose(out);
    }
    EXPECT_EQ(caught, marked) << "a broken placement went unseen in" << unseen;
    // The points as dark as the letters, each against hb-view's (whose
    // smoothing is exact coverage, and darker than the platform's).
    EXPECT_GE(markRatio, 0.85 * letterRatio) << "the points are fainter than the letters";
    EXPECT_TRUE(failures.empty()) << off << " clusters off:" << failures;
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
