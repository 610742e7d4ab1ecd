// Laying out one real article for a pane width, on a FakeSurface that records
// nothing: what a resize or a new article costs in the layout alone.
#include <benchmark/benchmark.h>

#include "base/alloc.h"
#include "bench_support.h"
#include "tests/support/fake_surface.h"
#include "view/line_geometry.h"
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

namespace {

// One zoom step of the reader at a maximised window: both panes take the next
// font size and are laid out again, keeping their top lines.
void BM_ZoomRelayoutPair(benchmark::State& state) {
    FakeSurface dc;
    TextView* upper = bench::LaidOutArticle(state, dc, static_cast<int>(state.range(0)),
                                            Rect{0, 0, 1900, 480}, kDisplayBaseUnicode);
    TextView* lower = upper ? bench::LaidOutArticle(state, dc, static_cast<int>(state.range(1)),
                                                    Rect{0, 490, 1900, 1000}, kDisplayBaseUnicode)
                            : nullptr;
    if (!lower) {
        if (upper) DestroyTextView(upper, true);
        return;
    }
    FontRecord font{u"Bench Face", 12, kDisplayBaseUnicode};
    int step = 0;
    for (auto _ : state) {
        font.size = 12 + (step++ % 2) * 2;
        for (TextView* view : {upper, lower}) {
            ReplaceTextViewFont(view, font);
            benchmark::DoNotOptimize(RelayoutKeepingTopLine(view));
        }
    }
    state.counters["lines"] = upper->lineCount + lower->lineCount;
    DestroyTextView(upper, true);
    DestroyTextView(lower, true);
}
BENCHMARK(BM_ZoomRelayoutPair)->Args({137, 138})->Unit(benchmark::kMicrosecond);

}  // namespace
