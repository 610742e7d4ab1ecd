// Painting through GdiSurface on a memory DC with real Hebrew faces: where
// the vowel points land, what the highlight covers, and that nothing is drawn
// outside the view. Faces: "David CLM" and "Frank Ruehl CLM" (Culmus),
// "DejaVu Sans", "Ezra SIL". Bitmaps are written under the build tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/navigation.h"
#include "app/pane_layout.h"
#include "app/panes_win32.h"
#include "app/reader_window_win32.h"
#include "base/alloc.h"
#include "base/memory_registry.h"
#include "base/platform.h"
#include "base/resources.h"
#include "store/article_store.h"
#include "store/char_code.h"
#include "view/gdi_surface_win32.h"
#include "view/text_view.h"

namespace {

// Holds both the saved bitmaps and the point_ink.txt summary. The macro is joined to the text by
// the preprocessor, so it must be a string literal. CreateDirectoryA makes just the last level, so
// the build directory itself must already exist; its result is ignored because the folder is
// usually there from an earlier case.
const char* const kOutDir = KELVAR_BINARY_DIR "/gdi_paint";

// Makes a face name fit for a file name: "David CLM" becomes "David_CLM". The cast drops the high
// byte of each character, so it suits ASCII names.
std::string Narrow(const wchar_t* s) {
    std::string out;
    for (; *s; ++s) out += (*s == L' ') ? '_' : static_cast<char>(*s);
    return out;
}

// A top-down 32-bit DIB selected into a memory DC.
class Canvas {
public:
    // The negative height makes row 0 the top one, and 32 bits per pixel leaves no padding between
    // rows, so pixel (x, y) is simply bits_[y * width_ + x]. Failures are not reported here;
    // callers check ok() before drawing.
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
        // The bitmap that was in the DC is kept because it has to go back in before ours can be
        // deleted.
        old_ = SelectObject(dc_, bitmap_);
    }
    // GDI will not delete a bitmap while it is selected, so the old one goes back first. The pixel
    // memory behind bits_ belongs to the DIB section and goes with it.
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    bool ok() const { return dc_ && bitmap_ && bits_; }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // rgb as 0xRRGGBB (the DIB's own order).
    void Fill(uint32_t rgb) {
        // GDI may hold drawing calls in a batch. Without the flush, text queued earlier could land
        // on top of the fresh fill.
        GdiFlush();
        std::fill(bits_, bits_ + width_ * height_, rgb);
    }
    // Reads memory directly and does not flush, so callers run GdiFlush after drawing and before
    // the first read. The mask drops the unused top byte, which GDI does not keep at a fixed
    // value.
    uint32_t At(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
    std::vector<uint32_t> Pixels() const {
        // The copy survives later drawing on the canvas, and with the top byte cleared two copies
        // can be compared with plain ==.
        GdiFlush();
        std::vector<uint32_t> out(bits_, bits_ + width_ * height_);
        for (uint32_t& p : out) p &= 0xFFFFFF;
        return out;
    }
    // Weighted brightness below 150 of 255. Pure yellow comes to (255 * 30 + 255 * 59) / 100 = 226
    // and the sentinel colour to 238, so neither the highlight nor the surround counts as dark.
    bool Dark(int x, int y) const {
        uint32_t p = At(x, y);
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return (r * 30 + g * 59 + b * 11) / 100 < 150;
    }
    // Any trace of ink: small points at small sizes are only grey.
    bool Inked(int x, int y) const {
        uint32_t p = At(x, y);
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return (r * 30 + g * 59 + b * 11) / 100 < 235;
    }
    // Writes the pixel memory as it stands, with the same negative height in the header so that
    // viewers show it the right way up. If the file can't be opened it returns quietly: the
    // picture is an aid for people and no check depends on it.
    void Save(const std::string& name) const {
        GdiFlush();
        CreateDirectoryA(kOutDir, nullptr);
        std::string path = std::string(kOutDir) + "/" + name + ".bmp";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        BITMAPFILEHEADER fh = {};
        BITMAPINFOHEADER ih = {};
        const DWORD pixels = static_cast<DWORD>(width_ * height_ * 4);
        fh.bfType = 0x4D42;
        // The pixels follow the two headers directly, 14 + 40 = 54 bytes in. A 700 x 560 canvas
        // then gives 54 + 1568000 bytes in all.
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

FontRecord MakeFont(const wchar_t* face, int points, int displayBase) {
    FontRecord f = {};
    // At most 31 characters are copied; the terminator comes from the zeroed record, not from the
    // loop.
    for (int i = 0; i < 31 && face[i]; ++i) f.faceName[i] = static_cast<char16_t>(face[i]);
    f.size = points;
    f.displayBase = displayBase;
    return f;
}

// The face the platform really gives for a name (a missing one is replaced).
std::wstring ActualFace(HDC dc, const wchar_t* face) {
    GdiSurface surface(dc);
    FontSpec fontSpec = {};
    fontSpec.height = -20;
    fontSpec.weight = 400;
    for (int i = 0; i < 31 && face[i]; ++i) fontSpec.faceName[i] = static_cast<char16_t>(face[i]);
    FontHandle font = surface.CreateFontHandle(fontSpec);
    FontHandle old = surface.SelectFontHandle(font);
    wchar_t got[LF_FACESIZE] = {};
    // Asks for the face of the font now selected, which is the one the font mapper chose, so it
    // must run between selecting the font and putting the old one back.
    GetTextFaceW(dc, LF_FACESIZE, got);
    surface.SelectFontHandle(old);
    surface.DeleteFontHandle(font);
    return got;
}

struct Span {
    // Starts inside out, so the first Add sets both ends and empty() holds until then.
    int lo = INT_MAX, hi = INT_MIN;
    void Add(int x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    bool empty() const { return lo > hi; }
    // Both ends are inclusive, hence the + 1: columns 10 to 13 have their centre at 12.0, the
    // middle of the four pixels. An untouched span gives 0.0, which looks like a real position, so
    // test empty() first.
    double centre() const { return (lo + hi + 1) / 2.0; }
};

// --- where the points land -------------------------------------------------

struct FaceCase {
    const wchar_t* face;
    int points;
};

class PointInkTest : public ::testing::TestWithParam<FaceCase> {
};

// Reading-order position of a point relative to its letter, in pixels, for
// every letter without a descender and every point: measured in the DIB as
// the ink that drawing the point adds to the letter's own ink. This is the
// placement of pairs the face has no mark positioning for, so the shaping
// engine is left out here (the anchors: test_point_anchors).
TEST_P(PointInkTest, PointInkIsCentredOnItsLetter) {
    const FaceCase& c = GetParam();
    Canvas canvas(200, 120);
    ASSERT_TRUE(canvas.ok());
    ASSERT_EQ(ActualFace(canvas.dc(), c.face), c.face) << "font package missing";
    GdiSurface surface(canvas.dc());
    surface.set_shapes_clusters(false);
    const FontRecord font = MakeFont(c.face, c.points, kDisplayBaseUnicode);
    Rect area{0, 0, canvas.width(), canvas.height()};
    TextView* view = CreateTextView(&surface, &area, font, 0);
    ASSERT_NE(view, nullptr);
    // The style stays selected for the whole measurement. GetMetrics reads the selected font, so
    // it has to come after this, and the previous font goes back before the view is destroyed.
    FontHandle old = SelectStyle(view, 0x11);
    TextMetrics tm;
    ASSERT_TRUE(surface.GetMetrics(&tm));
    // The box leaves 40 pixels on its left and 60 on its right. The masks cover the whole canvas,
    // so ink that overhangs the box is still measured.
    const Rect box{40, 20, 140, 20 + tm.tmHeight};

    // Draws on a clean white canvas each time and returns one flag per pixel, so that two drawings
    // can be subtracted without anything left over from the last one.
    auto inkOf = [&](auto draw) {
        canvas.Fill(0xFFFFFF);
        draw();
        GdiFlush();
        std::vector<bool> mask(static_cast<size_t>(canvas.width() * canvas.height()));
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) mask[y * canvas.width() + x] = canvas.Inked(x, y);
        return mask;
    };
    // Gives the columns of ink present in the first mask but not in the second. Where a point
    // overlaps its letter the shared pixels are left out, so the span covers the visible addition
    // and not the full glyph.
    auto added = [&](const std::vector<bool>& with, const std::vector<bool>& without) {
        Span s;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (with[y * canvas.width() + x] && !without[y * canvas.width() + x]) s.Add(x);
        return s;
    };

    // The plain figures go to the report alone. What can fail the test is the count of pairs and
    // the failures text, which gathers every bad pair so that one run shows them all.
    double worstPlain = 0, worstOurs = 0, sumPlain = 0, sumOurs = 0;
    int measured = 0, visiblePlain = 0, clippedPlain = 0;
    std::string failures;
    // final kaf, final nun, final pe, final tsadi, qof
    const std::vector<uint8_t> descenders = {0x6B, 0x70, 0x74, 0x76, 0x78};
    for (uint8_t letter = 0x61; letter <= 0x7B; ++letter) {
        if (std::find(descenders.begin(), descenders.end(), letter) != descenders.end()) continue;
        const uint8_t alone[1] = {letter};
        // The letter alone is drawn once for each letter, and its mask serves as the base that all
        // its points are subtracted from.
        const std::vector<bool> letterInk = inkOf([&] { DrawGlyphRun(view, alone, 1, box); });
        Span letterSpan;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (letterInk[y * canvas.width() + x]) letterSpan.Add(x);
        ASSERT_FALSE(letterSpan.empty());
        // The width table starts at code 16, so letter 0x61 is found at index 81.
        const int w = view->widths->width[letter - 16];
        for (uint8_t point = 0x15; point <= 0x1F; ++point) {
            const bool holam = point == 0x1F;
            if (holam && letter == 0x6D) continue;  // lamed's ascender hides it
            const char16_t unit = UnicodeMap(point).first;
            // Codes are stored in display order, the reverse of reading order, so the point stands
            // before the letter it belongs to.
            const uint8_t pair[2] = {point, letter};
            Span ours = added(inkOf([&] { DrawGlyphRun(view, pair, 2, box); }), letterInk);
            // The plain rule: DrawTextW centring the point's pen in its cell.
            Span plain = added(
                inkOf([&] {
                    // The letter sits at the right end of the box, so its cell is the last w
                    // pixels. With w = 12 the cell runs from 128 to 140, and for holam it is the
                    // 3-pixel strip from 128 to 131 at the letter's left side.
                    DrawGlyphRun(view, alone, 1, box);
                    Rect cell{box.right - w, box.top, holam ? box.right - w + 3 : box.right, box.bottom};
                    char16_t u = unit;
                    surface.DrawTextUnits(&u, 1, &cell, kDtCentredRun);
                }),
                letterInk);
            // Without ink there is no centre to compare, so the pair is recorded as a failure and
            // left out of the averages and the count.
            if (ours.empty()) {
                char buf[60];
                std::snprintf(buf, sizeof buf, " no ink for U+%04X on U+%04X", unit, 0x05D0 + letter - 0x61);
                failures += buf;
                continue;
            }
            // Holam is measured against the letter's leftmost ink column, the other points against
            // the middle of its ink. A letter inked at 128..137 has its centre at 133.0; a point
            // inked at 131..133 has 132.5 and is off by 0.5.
            const double target = holam ? letterSpan.lo : letterSpan.centre();
            const double dOurs = std::fabs(ours.centre() - target);
            worstOurs = std::max(worstOurs, dOurs);
            sumOurs += dOurs;
            ++measured;
            // The plain rule clips a point's ink to the letter's cell.
            if (plain.empty() || plain.hi - plain.lo < ours.hi - ours.lo) ++clippedPlain;
            // A point clipped away altogether has no centre, so the plain mean is taken over the
            // visible ones and has its own divisor.
            if (!plain.empty()) {
                const double dPlain = std::fabs(plain.centre() - target);
                worstPlain = std::max(worstPlain, dPlain);
                sumPlain += dPlain;
                ++visiblePlain;
            }
            // Two pixels is the allowance at every size tested. The message carries both ink
            // ranges so that the direction of the error can be seen.
            if (dOurs > 2.0) {
                char buf[80];
                std::snprintf(buf, sizeof buf, " U+%04X on U+%04X: %.1f (letter ink %d..%d, point %d..%d)",
                              unit, 0x05D0 + letter - 0x61, dOurs, letterSpan.lo, letterSpan.hi, ours.lo,
                              ours.hi);
                failures += buf;
            }
        }
    }
    surface.SelectFontHandle(old);
    DestroyTextView(view, true);

    char line[300];
    std::snprintf(line, sizeof line,
                  "%s %dpt, %d letter+point pairs: pen centred in cell: off by up to %.1f px (mean %.2f), "
                  "%d clipped; ink centred: off by up to %.1f px (mean %.2f)\n",
                  Narrow(c.face).c_str(), c.points, measured, worstPlain,
                  visiblePlain ? sumPlain / visiblePlain : 0.0, clippedPlain, worstOurs, sumOurs / measured);
    std::printf("%s", line);
    CreateDirectoryA(kOutDir, nullptr);
    // Opened for appending because each face and size adds one line; main removes the file before
    // the tests start.
    if (FILE* f = std::fopen((std::string(kOutDir) + "/point_ink.txt").c_str(), "a")) {
        std::fputs(line, f);
        std::fclose(f);
    }
    // 27 letter codes less the 5 skipped, times 11 points, is 242, and lamed with holam is left
    // out, so 241 pairs are possible. The bound catches a loop that measured too little to prove
    // anything.
    EXPECT_GT(measured, 200);
    EXPECT_TRUE(failures.empty()) << failures;
}

INSTANTIATE_TEST_SUITE_P(Faces, PointInkTest,
                         ::testing::Values(FaceCase{L"David CLM", 12}, FaceCase{L"David CLM", 20},
                                           FaceCase{L"Frank Ruehl CLM", 16}, FaceCase{L"DejaVu Sans", 12},
                                           FaceCase{L"DejaVu Sans", 20}, FaceCase{L"Ezra SIL", 12},
                                           FaceCase{L"Ezra SIL", 20}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, so spaces are dropped and the
                             // size is added: "DavidCLM12" and "DavidCLM20".
                             std::string name;
                             for (const wchar_t* p = info.param.face; *p; ++p)
                                 if (iswalnum(*p)) name += static_cast<char>(*p);
                             return name + std::to_string(info.param.points);
                         });

// --- whole articles ---------------------------------------------------------

// The packed corpus when it has been built, else a small article of the
// same shape made here.
std::vector<uint8_t> ReadFile(const std::string& path) {
    // A missing file and an empty one both give an empty vector, which callers take to mean that
    // the corpus is not there.
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Reading order: letter, point, letter, ... ; stored reversed (display order).
std::vector<uint8_t> MadeParagraph(uint32_t* seed, int words, bool label) {
    // A small generator whose state lives in the caller's seed: successive paragraphs differ, yet
    // the same article number gives the same text on every run. The upper bits are used because
    // the low ones repeat quickly. From seed 1 the first draw is 16838, so next(5) gives 3 and the
    // first word of article 1 has 5 letters.
    auto next = [seed](uint32_t n) {
        *seed = *seed * 1103515245u + 12345u;
        return (*seed >> 16) % n;
    };
    std::vector<uint8_t> reading;
    for (int w = 0; w < words; ++w) {
        if (w) reading.push_back(' ');
        // A label is always two letters long and takes no draw; other words have 2 to 6.
        int letters = label && w == 0 ? 2 : 2 + static_cast<int>(next(5));
        for (int i = 0; i < letters; ++i) {
            uint8_t letter =
                next(4) == 0 ? static_cast<uint8_t>(0x41 + next(24)) : static_cast<uint8_t>(0x61 + next(27));
            reading.push_back(letter);
            // About two letters in three get a point, pushed after the letter here so that the
            // reversal below puts it in front.
            if (next(3) != 0) reading.push_back(static_cast<uint8_t>(0x15 + next(11)));
        }
    }
    return std::vector<uint8_t>(reading.rbegin(), reading.rend());
}

// Two header bytes, the text, then a zero that ends it. The text must therefore hold no zero byte;
// the codes made above start at 0x15.
void AddRecord(std::vector<uint8_t>* a, uint8_t flags, uint8_t second, const std::vector<uint8_t>& text) {
    a->push_back(flags);
    a->push_back(second);
    a->insert(a->end(), text.begin(), text.end());
    a->push_back(0);
}

// Tries the packed article first and falls back to made text if the file is missing or does not
// decode, reporting which through source. Either way the result comes from PlainAlloc and ends in
// zeros, so callers treat both alike. Number 607 looks for 1607.bin.
uint8_t* LoadSample(int number, std::string* source) {
    const std::string bin =
        std::string(KELVAR_SOURCE_DIR) + "/build/corpus/" + std::to_string(1000 + number) + ".bin";
    std::vector<uint8_t> resource = ReadFile(bin);
    if (!resource.empty()) {
        UseResourceFixtures({{static_cast<uint16_t>(1000 + number), resource}});
        int code = 0;
        uint32_t length = 0;
        uint8_t* decoded = LoadArticleWithLength(number, &code, &length);
        // Put back before the result is looked at, so that a failed decode does not leave the
        // fixture in place for later tests.
        UseDefaultResources();
        if (decoded) {
            // With the zero tail the layout expects.
            auto* article = static_cast<uint8_t*>(PlainAlloc(length + kArticleTailBytes + 1));
            // The decoded block is only counted on for length bytes, so it is copied into a larger
            // one and the tail zeroed there, and the first block is freed.
            std::copy(decoded, decoded + length, article);
            std::fill(article + length, article + length + kArticleTailBytes + 1, 0);
            PlainFree(decoded);
            *source = "corpus";
            return article;
        }
    }
    *source = "made";
    uint32_t seed = static_cast<uint32_t>(number);
    std::vector<uint8_t> a;
    AddRecord(&a, 0xD1, 0, MadeParagraph(&seed, 2, false));
    // The two shapes cover different layout paths. An odd number such as 607 gives six labelled
    // paragraphs of 25 to 70 words; an even one such as 608 gives unlabelled paragraphs of 30 to
    // 65 words with short records between them and one record with no text.
    for (int p = 0; p < 6; ++p) {
        if (number % 2 == 0) {
            if (p == 3) AddRecord(&a, 0xDC, 0, MadeParagraph(&seed, 1, false));
            AddRecord(&a, 0x59, 0, MadeParagraph(&seed, 3, false));
            AddRecord(&a, 0xB1, 0, MadeParagraph(&seed, 30 + p * 7, false));
            if (p == 4) AddRecord(&a, 0x81, 0, {});
        } else {
            AddRecord(&a, 0xB1, 0x40, MadeParagraph(&seed, 25 + p * 9, true));
        }
    }
    // Zeros after the last record, so that a reader looking for the next flags byte finds 0 and
    // stops.
    a.insert(a.end(), 4, 0);
    auto* buffer = static_cast<uint8_t*>(PlainAlloc(a.size()));
    std::copy(a.begin(), a.end(), buffer);
    return buffer;
}

struct ArticleCase {
    const wchar_t* face;
    int points;
    int displayBase;
    int article;
};

class ArticlePaintTest : public ::testing::TestWithParam<ArticleCase> {
protected:
};

// Differs from white as well as from the text colours, so even a stray background fill outside the
// view shows up.
constexpr uint32_t kSentinel = 0xE6F0FA;  // outside the view: never drawn on
constexpr uint32_t kYellowRgb = 0xFFFF00;

TEST_P(ArticlePaintTest, PaintStaysInsideTheViewAndHighlightsTheHit) {
    const ArticleCase& c = GetParam();
    Canvas canvas(700, 560);
    ASSERT_TRUE(canvas.ok());
    ASSERT_EQ(ActualFace(canvas.dc(), c.face), c.face) << "font package missing";
    canvas.Fill(kSentinel);
    GdiSurface surface(canvas.dc());
    // Smaller than the canvas on all four sides, leaving a border of 20 to 40 pixels in which
    // overdrawing can be caught.
    const Rect area{30, 20, 670, 520};
    TextView* view = CreateTextView(&surface, &area, MakeFont(c.face, c.points, c.displayBase), 100);
    ASSERT_NE(view, nullptr);
    std::string source;
    uint8_t* article = LoadSample(c.article, &source);
    ASSERT_NE(article, nullptr);
    ASSERT_EQ(LayoutText(view, article, true), 0);
    // Counted in rows, not lines: a line with flag 0x80 takes two rows and twice its height, and
    // both walks over the lines below have to count the same way to find where each line was
    // painted.
    view->firstRow = 2;

    // The hit: the third word of the first visible unlabelled line that has
    // a few, on a line wholly inside the view.
    int y = area.top;
    int rows = 0;
    const LineEntry* hitLine = nullptr;
    int hitY = 0;
    // The line table ends at an entry whose flags are zero.
    for (const LineEntry* line = view->lines; line->flags; ++line) {
        if (rows >= view->firstRow) {
            // A line that would cross the bottom edge ends the walk, so the chosen hit is never a
            // cut-off line whose box could not be measured.
            if (y + line->height > area.bottom) break;
            int spaces = 0;
            for (int i = 0; i < line->count; ++i) spaces += view->text[line->offset + i] == ' ';
            // Four spaces make sure that the two scans below stop inside this line: they need two
            // spaces before the word and one after it.
            if (!hitLine && line->labelWidth == 0 && (line->flags & 0x10) && spaces >= 4) {
                hitLine = line;
                hitY = y;
            }
            y += line->height * ((line->flags & 0x80) ? 2 : 1);
        }
        rows += (line->flags & 0x80) ? 2 : 1;
    }
    ASSERT_NE(hitLine, nullptr);
    const uint8_t* codes = view->text + hitLine->offset;
    // Skips past the second space. For codes like "ab cd efg hi" start becomes 6 and end 9, one
    // past the word. Since text is stored in display order, this is the third word from the left.
    int start = 0, spacesSeen = 0;
    while (spacesSeen < 2) spacesSeen += codes[start++] == ' ';
    int end = start;
    while (codes[end] != ' ') ++end;
    // The hit is given in offsets into the view's whole text, so the line's own offset is added;
    // the end is exclusive.
    view->hitStart = static_cast<uint16_t>(hitLine->offset + start);
    view->hitEnd = static_cast<uint16_t>(hitLine->offset + end);

    ASSERT_EQ(PaintTextView(view, true), 0);
    GdiFlush();
    const std::string name = Narrow(c.face) + "_" + std::to_string(c.points) + "pt_base" +
                             std::to_string(c.displayBase) + "_article" + std::to_string(c.article);
    // Saved before the checks, so the picture is there to look at when one of them fails.
    canvas.Save(name);

    // Nothing outside the view.
    int outside = 0;
    for (int py = 0; py < canvas.height(); ++py)
        for (int px = 0; px < canvas.width(); ++px) {
            bool in = px >= area.left && px < area.right && py >= area.top && py < area.bottom;
            if (!in && canvas.At(px, py) != kSentinel) ++outside;
        }
    EXPECT_EQ(outside, 0) << name << " (" << source << ")";

    // The yellow box: the hit's codes, one pixel above and below the line.
    FontHandle old = SelectStyle(view, hitLine->flags);
    // The arguments go both ways: the width enters as a limit and comes back as the sum, the count
    // enters as the number of codes to take. 0x7FFF is a limit wider than any line here.
    int32_t before = 0x7FFF, k = start;
    SumGlyphWidths(view->widths, codes, &before, &k);
    int32_t hitWidth = 0x7FFF, n = end - start;
    SumGlyphWidths(view->widths, codes + start, &hitWidth, &n);
    surface.SelectFontHandle(old);
    Span yellowX, yellowY;
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px)
            if (canvas.At(px, py) == kYellowRgb) {
                yellowX.Add(px);
                yellowY.Add(py);
            }
    ASSERT_FALSE(yellowX.empty()) << name;
    // With a line at x 100, 40 pixels of codes before the hit and a hit 30 wide, the yellow runs
    // from column 140 to 169; the last column is inclusive, hence the - 1 in the next check.
    EXPECT_EQ(yellowX.lo, hitLine->x + before) << name;
    EXPECT_EQ(yellowX.hi, hitLine->x + before + hitWidth - 1) << name;
    EXPECT_EQ(yellowY.lo, hitY - 1) << name;
    EXPECT_EQ(yellowY.hi, hitY + hitLine->height) << name;

    // Right-aligned lines end at the right margin: the view's edge for a
    // first line, the hanging label's column for the later lines of a
    // labelled paragraph. The last ink column lies within a few pixels of it.
    y = area.top;
    rows = 0;
    int checked = 0;
    int atEdge = 0;
    for (const LineEntry* line = view->lines; line->flags; ++line) {
        if (rows >= view->firstRow) {
            if (y + line->height > area.bottom) break;
            // Takes the lines aligned right, leaving out those with all three low flag bits set
            // and those with no codes, which have no ink to find.
            if ((line->flags & 0x60) == 0x20 && (line->flags & 0x07) != 0x07 && line->count > 0) {
                // One past the line's last column, so ink may reach end - 1 but not end.
                const int end = line->x + line->width + line->labelWidth;
                if (end == area.right) ++atEdge;
                // Each row is searched from the right edge inwards and only as far as the best
                // column so far, so last ends up as the rightmost dark column of the whole line.
                // It stays at -1, and fails the check, if the line was not drawn.
                int last = -1;
                for (int py = y; py < y + line->height; ++py)
                    for (int px = area.right - 1; px > last; --px)
                        if (canvas.Dark(px, py)) {
                            last = px;
                            break;
                        }
                // Five pixels allow for the blank space that a glyph carries at its right side.
                EXPECT_GE(last, end - 5) << name << " line at y " << y;
                EXPECT_LT(last, end) << name << " line at y " << y;
                ++checked;
            }
            y += line->height * ((line->flags & 0x80) ? 2 : 1);
        }
        rows += (line->flags & 0x80) ? 2 : 1;
    }
    // These two counts keep the test from passing because no line qualified: at least two lines
    // must reach the view's edge and at least four must have been measured.
    EXPECT_GT(atEdge, 1) << name;
    EXPECT_GT(checked, 3) << name;
    DestroyTextView(view, true);
}

INSTANTIATE_TEST_SUITE_P(Articles, ArticlePaintTest,
                         ::testing::Values(ArticleCase{L"David CLM", 14, kDisplayBaseUnicode, 607},
                                           ArticleCase{L"David CLM", 14, kDisplayBaseUnicode, 608},
                                           ArticleCase{L"Frank Ruehl CLM", 16, kDisplayBaseUnicode, 1},
                                           ArticleCase{L"DejaVu Sans", 12, kDisplayBaseUnicode, 607},
                                           ArticleCase{L"DejaVu Sans", 12, kDisplayBaseUnicode, 608},
                                           ArticleCase{L"Ezra SIL", 14, kDisplayBaseUnicode, 607},
                                           ArticleCase{L"Ezra SIL", 14, kDisplayBaseUnicode, 608},
                                           ArticleCase{L"DejaVu Sans", 12, kDisplayBaseLegacy, 607},
                                           ArticleCase{L"DejaVu Sans", 12, kDisplayBaseLegacy, 608}),
                         [](const ::testing::TestParamInfo<ArticleCase>& info) {
                             // Builds names such as "DavidCLM14", then the display base and the
                             // article number joined by underscores. All four values are needed,
                             // since the same face and size appear with different articles and
                             // bases.
                             std::string name;
                             for (const wchar_t* p = info.param.face; *p; ++p)
                                 if (iswalnum(*p)) name += static_cast<char>(*p);
                             return name + std::to_string(info.param.points) + "_" +
                                    std::to_string(info.param.displayBase) + "_" +
                                    std::to_string(info.param.article);
                         });

// Glyphs put down by index where DrawTextW would centre them, a run's in
// one call wherever that clips nothing, give exactly DrawTextW's pixels:
// whole articles with a hit and labels, in every face (the points' own
// placement left out: that is test_point_anchors').
TEST_P(ArticlePaintTest, PlacedGlyphsMatchDrawTextPixelForPixel) {
    const ArticleCase& c = GetParam();
    Canvas canvas(700, 560);
    ASSERT_TRUE(canvas.ok());
    ASSERT_EQ(ActualFace(canvas.dc(), c.face), c.face) << "font package missing";
    std::vector<uint32_t> pictures[2];
    // Pass 0 draws through DrawTextW and pass 1 by placed glyph. Each pass has its own surface and
    // view, so nothing one of them has kept can influence the other; only the canvas is shared.
    for (int placed = 0; placed < 2; ++placed) {
        GdiSurface surface(canvas.dc());
        surface.set_places_glyphs(placed == 1);
        surface.set_shapes_clusters(false);
        const Rect area{30, 20, 670, 520};
        TextView* view = CreateTextView(&surface, &area, MakeFont(c.face, c.points, c.displayBase), 100);
        ASSERT_NE(view, nullptr);
        std::string source;
        uint8_t* article = LoadSample(c.article, &source);
        ASSERT_NE(article, nullptr);
        ASSERT_EQ(LayoutText(view, article, true), 0);
        view->firstRow = 1;
        // The hit is the first half of the fourth line's codes, so its edge falls within the line
        // and text is drawn on both white and yellow. A count of 31 gives 15 codes.
        view->hitStart = view->lines[3].offset;
        view->hitEnd = static_cast<uint16_t>(view->lines[3].offset + view->lines[3].count / 2);
        // Cleared after the layout and just before painting, so that the picture holds nothing but
        // this paint.
        canvas.Fill(0xFFFFFF);
        ASSERT_EQ(PaintTextView(view, true), 0);
        pictures[placed] = canvas.Pixels();
        DestroyTextView(view, true);
    }
    // By glyph a point is struck twice over (kPointStrikes), DrawTextW
    // draws it once: the same pixels are inked, some of them more deeply;
    // nothing differs on the background (white, or the hit's yellow).
    size_t differ = 0, deeper = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        const uint32_t once = pictures[0][i], placed = pictures[1][i];
        if (once == placed) continue;
        // Judged by the DrawTextW picture: a changed pixel that was white or yellow there means
        // ink in a new place, while a changed pixel that already had ink is only a matter of
        // depth.
        const bool background = once == 0xFFFFFF || once == kYellowRgb;
        (background ? differ : deeper) += 1;
    }
    EXPECT_EQ(differ, 0u);
    // One pixel in twenty, 19600 of the canvas's 392000.
    EXPECT_LT(deeper, pictures[0].size() / 20);
}

// A hit on a labelled first line highlights the whole label: it must keep the
// shape it has unhighlighted. Drawn as one DrawTextW run, the platform's
// bidirectional ordering would show the display-order label mirrored.
TEST(LabelHighlightTest, LabelKeepsItsShapeWhenHighlighted) {
    Canvas canvas(700, 300);
    ASSERT_TRUE(canvas.ok());
    GdiSurface surface(canvas.dc());
    const Rect area{0, 0, 700, 300};
    TextView* view = CreateTextView(&surface, &area, MakeFont(L"David CLM", 20, kDisplayBaseUnicode), 100);
    ASSERT_NE(view, nullptr);
    // A two-letter label (stored bet, alef), which reordering would flip.
    std::vector<uint8_t> a;
    AddRecord(&a, 0xD1, 0, {0x61, 0x62, 0x63});
    // In stored order the last word, 0x62 0x61, is the first one read, and so becomes the label.
    AddRecord(&a, 0xB1, 0x40, {0x6C, 0x16, 0x6D, 0x6E, ' ', 0x6F, 0x71, 0x15, 0x72, ' ', 0x62, 0x61});
    a.insert(a.end(), 4, 0);
    auto* article = static_cast<uint8_t*>(PlainAlloc(a.size()));
    std::copy(a.begin(), a.end(), article);
    ASSERT_EQ(LayoutText(view, article, true), 0);
    const LineEntry* line = view->lines;
    int y = 0;
    // Adds up the heights of the lines above the labelled one. firstRow is not set in this test,
    // so the sum starts from the top of the view.
    while (line->flags && line->labelWidth == 0) {
        y += line->height * ((line->flags & 0x80) ? 2 : 1);
        ++line;
    }
    // The loop also stops at the end of the table, so this makes sure that a labelled line was
    // really found.
    ASSERT_NE(line->flags, 0);
    ASSERT_LT(y + line->height, area.bottom);
    // The label occupies the strip between the end of the line's text and the view's right edge;
    // only this strip is compared.
    const int left = line->x + line->width, right = area.right;

    auto labelInk = [&]() {
        GdiFlush();
        std::vector<bool> mask;
        for (int py = y; py < y + line->height; ++py)
            for (int px = left; px < right; ++px) {
                uint32_t p = canvas.At(px, py);
                // Yellow has to be ruled out by its colour, because its brightness of 226 is below
                // the limit of 235 that Inked uses and the whole highlight would count as ink.
                mask.push_back(p != 0xFFFFFF && p != kYellowRgb && canvas.Inked(px, py));
            }
        return mask;
    };
    // Shared ink divided by the ink in either mask: 90 common pixels out of 100 give 0.9. Two
    // blank masks give 0, so a label that was not drawn at all fails instead of matching.
    auto overlap = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int both = 0, either = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            both += a[i] && b[i];
            either += a[i] || b[i];
        }
        return either ? double(both) / either : 0.0;
    };

    canvas.Fill(0xFFFFFF);
    ASSERT_EQ(PaintTextView(view, true), 0);
    const std::vector<bool> plain = labelInk();

    canvas.Fill(0xFFFFFF);
    // Stored codes 5 to 8 of the line, 0x6F to 0x72, with the space at 9 as the exclusive end. The
    // hit lies outside the label itself.
    view->hitStart = static_cast<uint16_t>(line->offset + 5);  // the second word
    view->hitEnd = static_cast<uint16_t>(line->offset + 9);
    ASSERT_EQ(PaintTextView(view, true), 0);
    const std::vector<bool> highlighted = labelInk();
    canvas.Save("label_highlight");

    // What one run through DrawTextW would show in the same place.
    canvas.Fill(0xFFFFFF);
    FontHandle old = SelectStyle(view, line->flags);
    // The label's codes follow the line's own codes in the text, after any spaces that separate
    // them.
    const uint8_t* label = view->text + line->offset + line->count;
    while (*label == ' ') ++label;
    // On return w is the width of the label's codes and n how many were taken, so the call below
    // can set the run with its right edge at the end of the label column.
    int32_t w = line->labelWidth, n = 40;
    SumGlyphWidths(view->widths, label, &w, &n);
    DrawUnitsColoured(&surface, TextViewMode(view), label, n, line->x + line->width + line->labelWidth - w, y, w, line->height,
                      kColourBlue, kColourYellow);
    surface.SelectFontHandle(old);
    const std::vector<bool> oneRun = labelInk();

    // The single-run figure is only printed for comparison, since it depends on how the platform
    // orders the text.
    std::printf("label ink overlap with the unhighlighted label: glyph by glyph %.2f, one run %.2f\n",
                overlap(plain, highlighted), overlap(plain, oneRun));
    EXPECT_GT(overlap(plain, highlighted), 0.8);
    DestroyTextView(view, true);
}

// --- the panes off screen ----------------------------------------------------

const wchar_t* kPaneClass = L"KelvarTestPanes";
// The window procedure and the paint observer are plain functions that cannot reach a fixture
// object, so the state they share lives at file level. SetUp and TearDown both reset g_reader, so
// no test sees another's window.
ReaderWindow g_reader;
// Settings go to this store in memory, which keeps the tests away from the user's real registry.
MemoryRegistry g_registry;
std::vector<uint32_t> g_paints;

void RecordPaint(uint32_t flags) {
    g_paints.push_back(flags);
}

// The reader window with a plain 26-pixel strip for its toolbar.
LRESULT CALLBACK PaneProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Runs inside CreateWindowExW, before the fixture has its window_ value, so the handle is
    // stored here for CreatePanes to use. All other messages go to the real procedure.
    if (m == WM_CREATE) {
        g_reader.mainWindow = w;
        g_reader.toolbar = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 800, 26, w, nullptr,
                                           GetModuleHandleW(nullptr), nullptr);
        CreatePanes(g_reader);
        return 0;
    }
    return ReaderWindowProc(w, m, wp, lp);
}

// Handles what is in the queue and returns without waiting.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message left by one test's window is dropped; stopping at it would leave later
        // messages for the next test.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

class PaneBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::map<uint16_t, std::vector<uint8_t>> fixtures;
        for (uint16_t id : {1001, 1002}) {
            std::vector<uint8_t> bytes =
                ReadFile(std::string(KELVAR_SOURCE_DIR) + "/build/corpus/" + std::to_string(id) + ".bin");
            // Both articles are needed. Skipping leaves SetUp at once, but TearDown still runs,
            // which is why it checks window_ for null.
            if (bytes.empty()) GTEST_SKIP() << "no packed corpus";
            fixtures[id] = bytes;
        }
        UseResourceFixtures(fixtures);
        g_registry.Clear();
        // Fixtures, settings and session are all in place before the window is created, because
        // WM_CREATE builds the panes from them.
        SetSettingsBackend(&g_registry);
        g_reader = ReaderWindow{};
        ResetSession(&g_reader.session);
        g_reader.session.lesson = 1;
        g_reader.session.font = MakeFont(L"DejaVu Sans", 12, kDisplayBaseUnicode);
        g_reader.paintObserver = RecordPaint;
        // A window class stays registered for the life of the process and a second registration of
        // the same name would fail, so it is done for the first test only.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = PaneProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = kPaneClass;
            registered = RegisterClassExW(&wc) != 0;
        }
        const DWORD style = WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME;
        window_ = CreateWindowExW(0, kPaneClass, L"panes", style, 10, 10, 700, 500, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), &g_reader);
        ASSERT_NE(window_, nullptr);
        // A client of 700 x 500 in whatever frame the platform draws.
        RECT outer, client;
        GetWindowRect(window_, &outer);
        GetClientRect(window_, &client);
        // Adds the shortfall of the client area to the outer size. If 700 outside gives 684
        // inside, the new width is 700 + 700 - 684 = 716, and the client becomes 700.
        SetWindowPos(window_, nullptr, 0, 0, (outer.right - outer.left) + 700 - client.right,
                     (outer.bottom - outer.top) + 500 - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        Pump();
        ASSERT_NE(g_reader.session.upperView, nullptr);
        ASSERT_NE(g_reader.session.upperView->text, nullptr);
        // Drops the paints made while the window was opening, so that each test sees only the ones
        // it causes.
        g_paints.clear();
    }

    // The window goes first, while its session, the memory registry and the fixtures are still in
    // place for whatever it does on closing. Only then are they reset.
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        Pump();
        g_reader = ReaderWindow{};
        SetSettingsBackend(nullptr);
        UseDefaultResources();
    }

    // What the window shows in its client area; the children's pixels
    // (which they paint themselves, when the platform gets round to it) are
    // blanked out.
    std::vector<uint32_t> Shot() {
        // Pending paints are handled first; otherwise the copy could show the window before its
        // last change.
        Pump();
        RECT c;
        GetClientRect(window_, &c);
        Canvas canvas(c.right, c.bottom);
        HDC dc = GetDC(window_);
        BitBlt(canvas.dc(), 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
        ReleaseDC(window_, dc);
        // Kept so that a test can work out the index of a pixel in the returned picture.
        width_ = c.right;
        std::vector<uint32_t> pixels = canvas.Pixels();
        for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            // A RECT is two points in memory, hence the count of 2. From null to the window means
            // from screen to client coordinates, which is what the picture is indexed by.
            MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
            // Limited to the client area, since a child may reach beyond it and would index
            // outside the picture.
            for (LONG y = std::max(0L, r.top); y < std::min(c.bottom, r.bottom); ++y)
                for (LONG x = std::max(0L, r.left); x < std::min(c.right, r.right); ++x) pixels[y * c.right + x] = 0;
        }
        return pixels;
    }

    // Every paint the window makes, from a fully painted start.
    std::vector<std::vector<uint32_t>> Sequence() {
        std::vector<std::vector<uint32_t>> shots;
        RepaintPanes(g_reader, kRepaintCleared);
        shots.push_back(Shot());
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        shots.push_back(Shot());
        // The views are scrolled before each code, so that every partial repaint has something new
        // to show. The scroll positions carry on from one step to the next, so two sequences can
        // be compared only if they begin in the same state. Six pictures result: two full ones and
        // these four.
        for (uint32_t code : {kRepaintAll, kRepaintFromLowerBar, kRepaintUpperPane, kRepaintLowerPane}) {
            ScrollTextView(g_reader.session.upperView, 2, false, true);
            ScrollTextView(g_reader.session.lowerView, 1, false, true);
            RepaintPanes(g_reader, code);
            shots.push_back(Shot());
        }
        return shots;
    }

    HWND window_ = nullptr;
    int width_ = 0;
};

TEST_F(PaneBufferTest, OffScreenAndStraightPaintsShowTheSamePixels) {
    // The commentary follows from the same start the second time.
    const int32_t followed = g_reader.session.followedParagraph;
    const auto buffered = Sequence();
    // Proves that the first sequence really went through the buffer; otherwise the test would
    // compare straight painting with itself.
    EXPECT_NE(g_reader.paneBuffer.dc, nullptr);
    // Undoes what the first sequence left behind: both scroll positions, the paragraph being
    // followed and the mark in the lower view.
    g_reader.session.upperView->firstRow = 0;
    g_reader.session.lowerView->firstRow = 0;
    g_reader.session.followedParagraph = followed;
    SetMarkSpan(g_reader.session.lowerView, 0, 0);
    // Released before it is disabled, so the null check after the second sequence shows that
    // nothing brought it back.
    ReleasePaneBuffer(&g_reader.paneBuffer);
    g_reader.paneBuffer.disabled = true;
    const auto straight = Sequence();
    EXPECT_EQ(g_reader.paneBuffer.dc, nullptr);
    ASSERT_EQ(buffered.size(), straight.size());
    for (size_t i = 0; i < buffered.size(); ++i) {
        size_t differ = 0;
        for (size_t p = 0; p < buffered[i].size(); ++p) differ += buffered[i][p] != straight[i][p];
        EXPECT_EQ(differ, 0u) << "paint " << i;
    }
}

// A pane painted again without erasing used to draw its text over itself,
// darkening every glyph's antialiased edge; each area is now drawn whole.
TEST_F(PaneBufferTest, RepaintsWithoutErasingLeaveThePictureAsItWas) {
    RepaintPanes(g_reader, kRepaintAll);
    const auto once = Shot();
    for (int i = 0; i < 3; ++i) RepaintPanes(g_reader, kRepaintFromLowerBar);
    EXPECT_EQ(Shot(), once);
    // No RDW_ERASE here, so the old pixels are still in the window when it paints and any drawing
    // over itself would show.
    for (int i = 0; i < 3; ++i) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Shot(), once);
}

TEST_F(PaneBufferTest, FontChangeRepaintsTheLowerPaneOnItsTint) {
    const TextView* lower = g_reader.session.lowerView;
    // Counts pure white pixels in the lower view. The window class erases with white, so a count
    // above zero means part of the pane was left without its tint.
    auto whiteInLower = [&](const std::vector<uint32_t>& shot) {
        int n = 0;
        for (int y = lower->top; y < lower->top + lower->height; ++y)
            for (int x = lower->left; x < lower->left + lower->width; ++x) n += shot[y * width_ + x] == 0xFFFFFF;
        return n;
    };
    g_reader.session.font = MakeFont(L"DejaVu Sans", 14, kDisplayBaseUnicode);
    ApplyFontToPanes(g_reader);
    const auto changed = Shot();
    EXPECT_EQ(whiteInLower(changed), 0);
    // Exactly one paint for a font change. It is checked after Shot, which handles queued
    // messages, so a late second paint would be caught too.
    EXPECT_EQ(g_paints, std::vector<uint32_t>{kRepaintAll});
    // What a move shows.
    RepaintPanes(g_reader, kRepaintAll);
    EXPECT_EQ(Shot(), changed);
    // No view font stays selected in either dc the views draw through.
    EXPECT_EQ(GetCurrentObject(g_reader.paneBuffer.dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(g_reader.paneDc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
}

TEST_F(PaneBufferTest, BitmapFollowsTheClientSize) {
    EXPECT_EQ(g_reader.paneBuffer.width, 700);
    EXPECT_EQ(g_reader.paneBuffer.height, 500);
    // At an unchanged size a repaint must go on using the same DC and not build a new one.
    HDC kept = g_reader.paneBuffer.dc;
    RepaintPanes(g_reader, kRepaintAll);
    EXPECT_EQ(g_reader.paneBuffer.dc, kept);
    g_paints.clear();
    RECT w;
    GetWindowRect(window_, &w);
    // The frame keeps its size, so growing the window by 40 and 30 grows the client by the same
    // amounts, to 740 x 530.
    SetWindowPos(window_, nullptr, 0, 0, w.right - w.left + 40, w.bottom - w.top + 30, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(g_reader.paneBuffer.width, 740);
    EXPECT_EQ(g_reader.paneBuffer.height, 530);
    // The resize is painted at once, not only when WM_PAINT comes.
    ASSERT_FALSE(g_paints.empty());
    EXPECT_EQ(g_paints.front(), kRepaintWindow);
}

}  // namespace

// The summary is cleared here and not in the test, because each face and size runs as a separate
// case that appends its own line. A summary that does not exist yet is no error.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A fresh summary for each run.
    std::remove((std::string(kOutDir) + "/point_ink.txt").c_str());
    return RUN_ALL_TESTS();
}
