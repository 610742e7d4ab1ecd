// Laying out one real article for a pane width, on a FakeSurface that records
// nothing: what a resize or a new article costs in the layout alone.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "base/alloc.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace {

void BM_LayoutText(benchmark::State& state) {
    const int number = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    FakeSurface dc;
    TextView* view = bench::LaidOutArticle(state, dc, number, Rect{0, 0, width, 600}, kDisplayBaseUnicode);
    if (!view) return;
    for (auto _ : state) {
        int result = LayoutText(view, view->text, false);
        benchmark::DoNotOptimize(result);
    }
    state.counters["lines"] = view->lineCount;
    state.counters["rows"] = view->rowCount;
    DestroyTextView(view, true);
}
BENCHMARK(BM_LayoutText)
    ->Args({608, 300})
    ->Args({608, 700})
    ->Args({608, 1200})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
