// Linking a commentary's quoted lines to its chapter, as done when a pair is
// loaded: the longest pair of the sample (the most decoded bytes of chapter
// and commentary together) and, for scale, every pair in turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "search/commentary_links.h"

namespace {

// One chapter with its commentary, held as plain copies so that the timed loops do no loading or
// decompression.
struct DecodedPair {
    int commentary = 0;
    std::vector<uint8_t> chapter, comment;
};

// Every pair of the packed corpus, decoded once; empty when it is absent.
const std::vector<DecodedPair>& Pairs() {
    // Built on the first call and then shared by both benchmarks, which ask for it before their
    // timed loops start.
    static const std::vector<DecodedPair> pairs = [] {
        std::vector<DecodedPair> all;
        UseResourceFolder(KELVAR_CORPUS_DIR);
        // Commentaries have the even numbers and each follows its chapter: n = 2 pairs article 1
        // with 2, n = 4 pairs 3 with 4.
        for (int n = 2; n <= kLastArticle; n += 2) {
            uint32_t a = 0, b = 0;
            uint8_t* chapter = LoadArticleWithLength(n - 1, nullptr, &a);
            uint8_t* comment = LoadArticleWithLength(n, nullptr, &b);
            if (chapter && comment) {
                DecodedPair p;
                p.commentary = n;
                // Both copies run kArticleTailBytes past the decoded length, so sizes taken from
                // these vectors count the tail as well.
                p.chapter.assign(chapter, chapter + a + kArticleTailBytes);
                p.comment.assign(comment, comment + b + kArticleTailBytes);
                all.push_back(std::move(p));
            }
            // Reached for incomplete pairs too, so when just one of the two articles loads, its
            // buffer is still released.
            PlainFree(chapter);
            PlainFree(comment);
        }
        return all;
    }();
    return pairs;
}

void BM_LinkLongestPair(benchmark::State& state) {
    const std::vector<DecodedPair>& pairs = Pairs();
    if (pairs.empty()) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    const DecodedPair* longest = &pairs[0];
    // The strict comparison keeps the earliest pair when two have the same total size.
    for (const DecodedPair& p : pairs)
        if (p.chapter.size() + p.comment.size() > longest->chapter.size() + longest->comment.size())
            longest = &p;
    // Lives outside the loop because the line counter reads the last round's result after timing
    // ends.
    CommentaryLinks links;
    for (auto _ : state) {
        BuildCommentaryLinks(longest->chapter.data(), longest->chapter.size(), longest->comment.data(),
                             longest->comment.size(), &links);
        benchmark::DoNotOptimize(links.links.data());
    }
    state.counters["commentary"] = longest->commentary;
    state.counters["bytes"] = double(longest->chapter.size() + longest->comment.size());
    state.counters["lines"] = double(links.links.size());
}
BENCHMARK(BM_LinkLongestPair)->Unit(benchmark::kMicrosecond);

void BM_LinkEveryPair(benchmark::State& state) {
    const std::vector<DecodedPair>& pairs = Pairs();
    if (pairs.empty()) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return;
    }
    CommentaryLinks links;
    size_t lines = 0;
    for (auto _ : state) {
        // Starting again from zero makes the counter report the lines of one pass over the pairs,
        // however many iterations run.
        lines = 0;
        for (const DecodedPair& p : pairs) {
            BuildCommentaryLinks(p.chapter.data(), p.chapter.size(), p.comment.data(), p.comment.size(),
                                 &links);
            lines += links.links.size();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["pairs"] = double(pairs.size());
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LinkEveryPair)->Unit(benchmark::kMillisecond);

}  // namespace
