// What following adds to a move of the upper pane: the top paragraph found,
// the first comment on it looked up, the lower pane scrolled and its quoted
// line marked. On the pair with the longest commentary (chapter 607), the
// upper pane stepping between two paragraphs so that every call follows.
#include <benchmark/benchmark.h>

#include "app/follow.h"
#include "app/navigation.h"
#include "bench_support.h"
#include "search/commentary_links.h"
#include "view/line_geometry.h"

namespace {

void BM_FollowUpperPane(benchmark::State& state) {
    UseResourceFolder(KELVAR_CORPUS_DIR);
    FakeSurface dc;
    bench::SetUpSurface(dc);
    ReaderSession s;
    ResetSession(&s);
    Rect upperRect{10, 35, 773, 310}, lowerRect{10, 317, 773, 594};
    s.upperView = CreateTextView(&dc, &upperRect, s.font, 100);
    s.lowerView = CreateTextView(&dc, &lowerRect, s.font, 100);
    s.lesson = 607;
    LoadStartupPair(s);
    if (!s.links || s.links->links.size() < 2) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        SaveAndReleaseSession(&s);
        return;
    }
    // Two rows whose top lines lie in different linked paragraphs.
    const CommentaryLink& last = s.links->links.back();
    const int32_t rows[2] = {RowShowing(s.upperView, s.links->links.front().paragraph + 2),
                             RowShowing(s.upperView, last.paragraph + 2)};
    int i = 0;
    for (auto _ : state) {
        SetTopRow(s.upperView, rows[i ^= 1]);
        benchmark::DoNotOptimize(FollowUpperPane(s));
    }
    state.counters["links"] = static_cast<double>(s.links->links.size());
    SaveAndReleaseSession(&s);
}
BENCHMARK(BM_FollowUpperPane)->Unit(benchmark::kMicrosecond);

}  // namespace
