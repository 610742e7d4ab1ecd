// The clipboard's rendering of a real article (plain text, then the RTF body
// written from it) in MB/s of output, and printing the longest commentary
// on a FakeSurface that records nothing, in pages per second: the cost of
// our own layout, pagination and bands, without the printer.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/alloc.h"
#include "bench_support.h"
#include "export/clipboard_text.h"
#include "export/print_layout.h"
#include "export/rtf_writer.h"
#include "export/selection_text.h"
#include "store/article_records.h"
#include "view/selection.h"

namespace {

constexpr DisplayMode kUnicodePane{kDisplayBaseUnicode, false};

struct Article {
    uint8_t* text = nullptr;
    size_t size = 0;
    ~Article() { PlainFree(text); }
};

template <typename State>
bool Load(State& state, Article* article) {
    article->text = bench::LoadCorpusArticle(static_cast<int>(state.range(0)));
    if (!article->text) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return false;
    }
    article->size = ArticleExtent(article->text);
    return true;
}

void BM_RenderPlainText(benchmark::State& state) {
    Article article;
    if (!Load(state, &article)) return;
    const DisplayMode mode = ClipboardRenderMode(kUnicodePane);
    int64_t out = 0;
    for (auto _ : state) {
        const uint32_t bytes = PlainTextSize(article.text, article.size);
        auto* buffer = static_cast<char16_t*>(PlainAlloc(bytes));
        int result = RenderPlainText(article.text, article.size, mode, buffer, bytes, nullptr);
        benchmark::DoNotOptimize(result);
        out += 2 * (UnitLength(buffer) + 1);
        PlainFree(buffer);
    }
    state.SetBytesProcessed(out);
}

void BM_RtfBody(benchmark::State& state) {
    Article article;
    if (!Load(state, &article)) return;
    const uint32_t bytes = PlainTextSize(article.text, article.size);
    std::vector<char16_t> units(bytes / 2);
    RenderPlainText(article.text, article.size, ClipboardRenderMode(kUnicodePane), units.data(), bytes,
                    nullptr);
    int64_t out = 0;
    for (auto _ : state) {
        uint32_t length = 0;
        char* body = RtfBody(units.data(), &length);
        benchmark::DoNotOptimize(body);
        out += length + 1;
        PlainFree(body);
    }
    state.SetBytesProcessed(out);
}

class NoPrinter : public PageControl {
public:
    bool StartPage() override { return true; }
    bool EndPage() override { return true; }
};

// A4 at 600 dpi with inch margins, 12 points: the whole job after the page
// setup, printer view, layout and every page with its bands.
void BM_PrintPagination(benchmark::State& state) {
    Article article;
    if (!Load(state, &article)) return;
    FakeSurface dc;
    bench::SetUpSurface(dc);
    dc.logPixelsY = 600;
    dc.widthFn = [](const FontSpec* fontSpec, char16_t unit) {
        return (fontSpec ? -fontSpec->height / 2 : 8) + unit % 5;
    };
    dc.metricsFn = [](const FontSpec* fontSpec) {
        const int32_t h = fontSpec ? -fontSpec->height : 16;
        return TextMetrics{h + h / 5, h, h / 5, 0, 0, h / 2, h};
    };
    const PrintJobInput input{article.text,
                              FontRecord{u"Bench Face", 12, kDisplayBaseUnicode},
                              kUnicodePane,
                              PrinterCaps{600, 600, 4960, 7016},
                              PrintMargins{1000, 1000, 1000, 1000},
                              FooterText(u"www.halvenet.example")};
    NoPrinter printer;
    int64_t pages = 0;
    int perJob = 0;
    for (auto _ : state) {
        const PrintReport report = PrintArticle(&dc, input, printer);
        if (report.result != kPrintDone) {
            state.SkipWithError("the job did not finish");
            break;
        }
        perJob = report.pages;
        pages += report.pages;
    }
    state.counters["pages"] = perJob;
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

}  // namespace

// What Copy makes of a whole article today (the plain text, then the RTF
// body from it), and of the same article selected whole (its text and RTF
// body), in articles per second: the two should cost about the same.
void BM_CopyArticleRendering(benchmark::State& state) {
    Article article;
    if (!Load(state, &article)) return;
    for (auto _ : state) {
        const uint32_t bytes = PlainTextSize(article.text, article.size);
        auto* buffer = static_cast<char16_t*>(PlainAlloc(bytes));
        RenderPlainText(article.text, article.size, ClipboardRenderMode(kUnicodePane), buffer, bytes,
                        nullptr);
        uint32_t length = 0;
        char* body = RtfBody(buffer, &length);
        benchmark::DoNotOptimize(body);
        PlainFree(body);
        PlainFree(buffer);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CopyWholeSelection(benchmark::State& state) {
    Article article;
    if (!Load(state, &article)) return;
    int32_t position = 0, from = -1, to = 0;
    RecordText r{};
    while (NextRecordText(article.text, &position, &r)) {
        if (from < 0) from = r.start;
        to = r.start + r.length;
    }
    for (auto _ : state) {
        uint32_t count = 0;
        char16_t* units = SelectionText(article.text, from, to, kUnicodePane, &count);
        uint32_t length = 0;
        char* body = SelectionRtfBody(units, &length);
        benchmark::DoNotOptimize(body);
        PlainFree(body);
        PlainFree(units);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RenderPlainText)->Arg(608);
BENCHMARK(BM_CopyArticleRendering)->Arg(608);
BENCHMARK(BM_CopyWholeSelection)->Arg(608);
BENCHMARK(BM_RtfBody)->Arg(608);
BENCHMARK(BM_PrintPagination)->Arg(608);
