// Painting one real article on a FakeSurface that records nothing: the cost
// of the painter itself (line walk, style switches, glyph-by-glyph drawing
// with the point placement), without the platform's rasterising.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "base/alloc.h"
#include "view/fake_surface.h"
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
