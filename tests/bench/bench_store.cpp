// Decoding the whole packed corpus: the raw decompressor, and what a search
// pass costs in the store (load every article and walk its records).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "base/alloc.h"
#include "store/article_records.h"
#include "store/article_store.h"
#include "store/char_code.h"
#include "base/resources.h"

namespace {

// Times three stages of reading the packed corpus: decompression alone, loading with a record
// walk, and conversion of one article's records for drawing. Corpus() supplies compressed bytes to
// the first stage. The other stages load by article number, but still call it first, because its
// first call selects the resource folder and shows whether the corpus is there. Each benchmark
// skips itself when the corpus is empty.
struct PackedArticle {
    // Points into the resource's own bytes past the header, not a copy, so those bytes must stay
    // in place for the whole run.
    const uint8_t* packed;
    uint16_t packedLength;
    uint16_t textLength;
};

// Every resource of the corpus (1,050 articles and the index), or none.
const std::vector<PackedArticle>& Corpus() {
    // Built once, on the first call; an empty result is kept too, so a failed lookup is not
    // retried.
    static const std::vector<PackedArticle> corpus = [] {
        std::vector<PackedArticle> all;
        UseResourceFolder(KELVAR_CORPUS_DIR);
        // The extra pass after kLastArticle stands for the index, which therefore ends up last.
        for (int n = kFirstArticle; n <= kLastArticle + 1; ++n) {
            const int number = n <= kLastArticle ? n : kIndexArticleNumber;
            ResourceBytes r{};
            // One missing or short resource empties the whole list, so a non-empty list has no
            // gaps and can be indexed by position.
            if (FindRcData(uint16_t(number + kArticleResourceBase), &r) != ResourceStatus::kFound ||
                r.size < kResourceHeaderSize)
                return std::vector<PackedArticle>();
            // Both lengths are stored high byte first: 0x08, 0xEA gives 2282.
            all.push_back({r.bytes + kResourceHeaderSize, uint16_t(r.bytes[6] << 8 | r.bytes[7]),
                           uint16_t(r.bytes[8] << 8 | r.bytes[9])});
        }
        return all;
    }();
    return corpus;
}

void BM_UnCompressCorpus(benchmark::State& state) {
    const auto& corpus = Corpus();
    if (corpus.empty()) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const PackedArticle& a : corpus) {
            uint8_t* out = UnCompress(a.packed, a.packedLength, a.textLength, nullptr);
            benchmark::DoNotOptimize(out);
            PlainFree(out);
            bytes += a.textLength;
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["articles"] = double(corpus.size());
}
BENCHMARK(BM_UnCompressCorpus)->Unit(benchmark::kMillisecond);

void BM_UnCompressLargestArticle(benchmark::State& state) {
    const auto& corpus = Corpus();
    if (corpus.empty()) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    // Entries follow article order, so with numbering from 1, article 608 sits at index 607.
    const PackedArticle& a = corpus[608 - 1];
    for (auto _ : state) {
        uint8_t* out = UnCompress(a.packed, a.packedLength, a.textLength, nullptr);
        benchmark::DoNotOptimize(out);
        PlainFree(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * a.textLength);
}
BENCHMARK(BM_UnCompressLargestArticle)->Unit(benchmark::kMicrosecond);

void BM_DecodeAndScanCorpus(benchmark::State& state) {
    if (Corpus().empty()) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        long records = 0;
        for (int n = kFirstArticle; n <= kLastArticle + 1; ++n) {
            const int number = n <= kLastArticle ? n : kIndexArticleNumber;
            uint32_t length = 0;
            uint8_t* article = LoadArticleWithLength(number, nullptr, &length);
            if (!article) continue;
            // The length leaves out the zero tail, and the walk takes in two bytes of it: 29 bytes
            // are walked as 31.
            RecordWalker walker(article, length + 2);
            ArticleRecord r;
            while (walker.Next(&r)) ++records;
            PlainFree(article);
            bytes += length;
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeAndScanCorpus)->Unit(benchmark::kMillisecond);

// Converting every record of the largest article for drawing.
void BM_MapToDisplayArticle(benchmark::State& state) {
    if (Corpus().empty()) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    uint32_t length = 0;
    // Loaded before the timed loop, so decoding is not measured.
    uint8_t* article = LoadArticleWithLength(608, nullptr, &length);
    if (!article) {
        state.SkipWithError("article 608 does not decode");
        return;
    }
    // One buffer serves every record and iteration, and is freed once after the loop.
    ConversionBuffer buffer{nullptr, 0};
    int64_t codes = 0;
    for (auto _ : state) {
        ForEachRecord(article, length + 2, [&](const ArticleRecord& r) {
            benchmark::DoNotOptimize(MapToDisplay(r.text, int32_t(r.length), DisplayMode{kDisplayBaseUnicode, false}, &buffer, nullptr));
            codes += r.length;
        });
    }
    state.SetItemsProcessed(codes);
    PlainFree(buffer.units);
    PlainFree(article);
}
BENCHMARK(BM_MapToDisplayArticle)->Unit(benchmark::kMicrosecond);

}  // namespace
