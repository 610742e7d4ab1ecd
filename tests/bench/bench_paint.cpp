// Painting one real article on a FakeSurface that records nothing: the cost
// of the painter itself (line walk, style switches, glyph-by-glyph drawing
// with the point placement), without the platform's rasterising.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "base/alloc.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace {

// height 0: tall enough for every line.
void PaintArticle(benchmark::State& state, int height, int32_t displayBase) {
    FakeSurface dc;
    const Rect rect{0, 0, 700, height ? height : 0x7FFFFFF};
    TextView* view = bench::LaidOutArticle(state, dc, static_cast<int>(state.range(0)), rect, displayBase);
    if (!view) return;
    for (auto _ : state) {
        int result = PaintTextView(view, true);
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = view->paintedRows;
    state.counters["lines"] = view->lineCount;
    DestroyTextView(view, true);
}

// The whole article, glyph by glyph (Unicode mode).
void BM_PaintTextView(benchmark::State& state) {
    PaintArticle(state, 0, kDisplayBaseUnicode);
}
// The whole article, one run per line (legacy mode).
void BM_PaintTextViewLegacy(benchmark::State& state) {
    PaintArticle(state, 0, kDisplayBaseLegacy);
}
// One 500-pixel pane of it: what a repaint costs.
void BM_PaintTextViewPane(benchmark::State& state) {
    PaintArticle(state, 500, kDisplayBaseUnicode);
}

}  // namespace

BENCHMARK(BM_PaintTextView)->Arg(608);
BENCHMARK(BM_PaintTextViewLegacy)->Arg(608);
BENCHMARK(BM_PaintTextViewPane)->Arg(608);

namespace {

// The engine as a stand-in: every point on its letter 3 px right of the pen.
void SetUpShaping(FakeSurface& dc) {
    dc.placesGlyphs = true;
    dc.shapeFn = [&dc](const FontSpec* fontSpec, const char16_t* units, int n, ShapedGlyph* out, int max) {
        if (n < 2 || n > max) return 0;
        out[0] = ShapedGlyph{units[0], 0, 0, dc.widthFn(fontSpec, units[0]), 0, 1, false};
        for (int i = 1; i < n; ++i) out[i] = ShapedGlyph{units[i], 3 * 64, 0, 0, -1, 2, true};
        return n;
    };
}

// One 500-pixel pane with the glyphs put down by index and the points on
// their anchors, every pair already placed: what a repaint costs the
// painter on a surface that draws glyphs by index (GdiSurface does).
void BM_PaintTextViewPaneByGlyph(benchmark::State& state) {
    FakeSurface dc;
    const Rect rect{0, 0, 700, 500};
    TextView* view = bench::LaidOutArticle(state, dc, static_cast<int>(state.range(0)), rect, kDisplayBaseUnicode);
    if (!view) return;
    SetUpShaping(dc);
    PaintTextView(view, true);  // the pairs are placed on first use
    for (auto _ : state) {
        int result = PaintTextView(view, true);
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = view->paintedRows;
    DestroyTextView(view, true);
}

// Placing every letter-and-point pair of one font (the painter does it one
// pair at a time, once per font): the reader's own share around the
// platform's engine, which the Win32 anchor test times for real.
void BM_PlaceAllClusters(benchmark::State& state) {
    FakeSurface dc;
    bench::SetUpSurface(dc);
    SetUpShaping(dc);
    FontRecord font{u"Bench Face", 12, kDisplayBaseUnicode};
    const Rect rect{0, 0, 700, 500};
    TextView* view = CreateTextView(&dc, &rect, font, 0);
    FontHandle old = SelectStyle(view, 0x11);
    FontCacheEntry* entry = view->fontCache;
    int placed = 0;
    for (auto _ : state) {
        MeasurePointInk(&dc, entry->font, &entry->ink);
        placed = PlaceAllClusters(&dc, &entry->ink, view->widths->width);
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placed"] = placed;
    dc.SelectFontHandle(old);
    DestroyTextView(view, true);
}

}  // namespace

BENCHMARK(BM_PaintTextViewPaneByGlyph)->Arg(608);
BENCHMARK(BM_PlaceAllClusters);
