// Laying out one real article for a pane width, on a FakeSurface that records
// nothing: what a resize or a new article costs in the layout alone.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "settings/alloc.h"
#include "settings/reader_state.h"
#include "view/fake_surface.h"
#include "view/text_view.h"

namespace {

void BM_LayoutText(benchmark::State& state) {
    ResetReaderState();
    const int number = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    uint8_t* text = bench::LoadCorpusArticle(number);
    if (!text) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    FakeSurface dc;
    bench::SetUpSurface(dc);
    const Rect rect{0, 0, width, 600};
    FontRecord font{u"Bench Face", 12, kDisplayBaseUnicode};
    TextView* view = CreateTextView(&dc, &rect, font, 100);
    if (LayoutText(view, text, true) != kLayoutDone) {
        state.SkipWithError("article did not lay out");
        PlainFree(text);
        DestroyTextView(view, true);
        return;
    }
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
