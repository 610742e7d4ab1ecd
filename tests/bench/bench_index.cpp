// The index tree on a FakeSurface that records nothing: laying out the
// sample index with every group open (beside article 608, whose layout it is
// compared with per byte), and revealing the last chapter.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "index/index_view.h"

namespace {

// The sample index with every record shown and open, as a copy the view owns.
IndexData OpenIndex() {
    UseResourceFolder(KELVAR_CORPUS_DIR);
    IndexData index = LoadIndexData();
    IndexRecord r;
    for (uint32_t offset = 0; ReadIndexRecord(index.bytes, index.length, offset, &r); offset = r.next)
        index.bytes[offset + 2] |= kEntryShown | kEntryOpen;
    return index;
}

IndexView* IndexOn(FakeSurface& dc, int32_t width, const IndexData& index) {
    bench::SetUpSurface(dc);
    const FontRecord font{u"Bench Face", 16, kDisplayBaseUnicode};
    const IndexMarkers markers{nullptr, nullptr, nullptr};
    IndexView* view = CreateIndexView(&dc, Rect{0, 0, width, 600}, font,
                                      DisplayMode{kDisplayBaseUnicode, false}, markers, 100);
    LayoutIndex(view, index.bytes, index.length);
    return view;
}

void BM_LayoutIndexAllOpen(benchmark::State& state) {
    IndexData index = OpenIndex();
    if (!index.bytes) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    FakeSurface dc;
    IndexView* view = IndexOn(dc, static_cast<int32_t>(state.range(0)), index);
    for (auto _ : state) {
        int result = LayoutIndex(view, view->data, view->dataLength);
        benchmark::DoNotOptimize(result);
    }
    state.counters["lines"] = view->lineCount;
    state.counters["shown"] = view->shownCount;
    state.counters["bytes"] = view->dataLength;
    state.SetBytesProcessed(int64_t(state.iterations()) * view->dataLength);
    DestroyIndexView(view, true);
}
BENCHMARK(BM_LayoutIndexAllOpen)->Arg(300)->Arg(700)->Unit(benchmark::kMicrosecond);

// The same measure for the article the index is compared with.
void BM_LayoutText608PerByte(benchmark::State& state) {
    FakeSurface dc;
    TextView* view = bench::LaidOutArticle(state, dc, 608, Rect{0, 0, 700, 600}, kDisplayBaseUnicode);
    if (!view) return;
    const int64_t bytes = 15447;  // decoded size of article 608
    for (auto _ : state) {
        int result = LayoutText(view, view->text, false);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    DestroyTextView(view, true);
}
BENCHMARK(BM_LayoutText608PerByte)->Unit(benchmark::kMicrosecond);

// Each round puts the freshly laid-out lines back (one copy of the array)
// and reveals the article, as the dialog does once when it opens.
void BM_RevealArticle(benchmark::State& state) {
    UseResourceFolder(KELVAR_CORPUS_DIR);
    IndexData index = LoadIndexData();
    if (!index.bytes) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    FakeSurface dc;
    IndexView* view = IndexOn(dc, 700, index);
    const std::vector<IndexLine> fresh(view->lines, view->lines + view->lineCount + 1);
    const uint16_t shown = view->shownCount;
    const int article = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::memcpy(view->lines, fresh.data(), fresh.size() * sizeof(IndexLine));
        view->shownCount = shown;
        RevealArticle(view, article);
        benchmark::DoNotOptimize(view->shownCount);
    }
    state.counters["shown"] = view->shownCount;
    DestroyIndexView(view, true);
}
BENCHMARK(BM_RevealArticle)->Arg(1)->Arg(1049)->Unit(benchmark::kMicrosecond);

}  // namespace
