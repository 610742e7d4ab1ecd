// The whole-text search against `grep -c` over the sample's UTF-8 source (the
// files the corpus generator writes), the way a user would search a plain
// dump: a pattern found nowhere (the full walk over 1,049 articles) and one
// whose first hit is in the last chapter, each walk without the fold cache
// (every article loaded and decompressed) and with it (after a first walk).
// The first search of a run, filling an empty cache as the reader does, is
// timed beside grep in the same iterations, over the sample and over the
// sample with its records repeated.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"
#include "bench_support.h"
#include "search/find_all.h"
#include "search/fold_cache.h"
#include "search/matcher.h"
#include "search/search_walk.h"
#include "view/line_geometry.h"
#include "tools/lib/corpus_pack.h"

namespace {

constexpr int kStartArticle = 1;
constexpr int kLastChapter = 1049;

std::string CorpusSourceDir() {
    if (const char* dir = std::getenv("KELVAR_CORPUS_SRC")) return dir;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = 0;
    std::string path(exe);
    return path.substr(0, path.rfind('/')) + "/corpus-src";
}

struct SourceFile {
    std::string name;
    std::string text;
};

std::vector<SourceFile> ReadSources(const std::string& dir) {
    std::vector<SourceFile> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files.push_back({name, s.str()});
    }
    closedir(d);
    return files;
}

// A reader of two panes on a surface that records nothing.
struct BenchReader {
    FakeSurface dc;
    TextView* upper;
    TextView* lower;
    TextView* current = nullptr;
    uint16_t lesson = kStartArticle;
    uint8_t pattern[kSearchStringCapacity] = {};
    ArticleFoldCache* cache = nullptr;

    BenchReader() {
        bench::SetUpSurface(dc);
        FontRecord font{u"Bench Face", 12, kDisplayBaseUnicode};
        Rect u{10, 35, 773, 310}, l{10, 317, 773, 594};
        upper = CreateTextView(&dc, &u, font, 100);
        lower = CreateTextView(&dc, &l, font, 100);
    }
    ~BenchReader() {
        DestroyTextView(upper, true);
        DestroyTextView(lower, true);
    }
    static void Show(TextView* view, int n) {
        uint8_t* text = LoadArticle(n, nullptr);
        if (!text) return;
        LayoutText(view, text, true);
        if (view->text != text) PlainFree(text);
        SetTopRow(view, 0);
    }
    void GoTo(uint16_t n) {
        lesson = n;
        current = nullptr;
        Show(upper, n);
        Show(lower, n + 1);
    }
    // The walk, then the hit shown as the reader window shows it.
    static bool ShowHit(void* self, const SearchHit& hit) {
        auto* r = static_cast<BenchReader*>(self);
        TextView* view = hit.lower ? r->lower : r->upper;
        if (!view->text || r->lesson + (hit.lower ? 1 : 0) != hit.article) {
            r->GoTo(uint16_t(ChapterOfArticle(hit.article)));
            view = hit.article % 2 ? r->upper : r->lower;
        }
        r->current = view;
        ScrollToOffset(view, hit.end - 1);
        SetHitSpan(r->upper, 0, 0);
        SetHitSpan(r->lower, 0, 0);
        SetHitSpan(view, hit.start, hit.end);
        PaintTextView(r->upper, true);
        PaintTextView(r->lower, false);
        DrawLocationBanner(view);
        return true;
    }
    int Search() {
        SearchContext c{};
        c.currentArticle = lesson;
        c.upperView = upper;
        c.lowerView = lower;
        c.currentView = current;
        c.fractionCode = 12;
        c.searchString = pattern;
        c.cache = cache;
        c.load = [](void*, int32_t n) { return LoadArticle(n, nullptr); };
        return RunSearch(&c, ShowHit, this, nullptr);
    }
};

struct Fixture {
    bool ready = false;
    std::string why;
    std::string sourceDir;
    std::vector<uint8_t> absentPattern;       // stored order, five letters found nowhere
    std::vector<uint8_t> lastChapterPattern;  // stored order, first hit in 1049 from article 1
    std::string lastChapterLiteral;           // UTF-8, only in 1049's source
    ArticleFoldCache warm;                    // filled by one full walk
};

int DropMessage(const MessageRequest&) {
    return kMessageOk;
}

// A run of codes of chapter 1049 that no article before it holds: the walk
// from article 1 finds its first hit in the last chapter.
bool FindLastChapterPattern(Fixture& f) {
    uint8_t* text = LoadArticle(kLastChapter, nullptr);
    if (!text) return false;
    std::vector<uint8_t> codes;
    const uint8_t* p = text;
    for (int record = 0; *p; ++record) {
        const uint8_t* c = p + 2;
        std::vector<uint8_t> these;
        for (; *c; ++c)
            if (!SearchIgnored(*c)) these.push_back(*c);
        p = c + 1;
        if (record == 0 || these.size() < 40) continue;
        for (size_t at = 10; at + 14 < these.size(); at += 7) {
            std::vector<uint8_t> candidate(these.begin() + at, these.begin() + at + 12);
            candidate.push_back(0);
            bool earlier = false;
            for (int n = kStartArticle; n < kLastChapter && !earlier; ++n)
                earlier = FoldCacheLookup(&f.warm, n, candidate.data()) == FoldAnswer::kHit;
            if (!earlier) {
                f.lastChapterPattern = candidate;
                PlainFree(text);
                return true;
            }
        }
    }
    PlainFree(text);
    return false;
}

// A stretch of 1049's source text (reading order, with its points) that no
// other source file holds.
bool FindLastChapterLiteral(Fixture& f, const std::vector<SourceFile>& files) {
    const SourceFile* last = nullptr;
    for (const SourceFile& s : files)
        if (s.name == "1049.txt") last = &s;
    if (!last) return false;
    size_t para = last->text.find("\npara ");
    for (size_t at = para + 40; para != std::string::npos && at + 60 < last->text.size(); at += 37) {
        // Whole UTF-8 characters: start and end on a lead byte.
        size_t b = at, e = at + 48;
        while ((last->text[b] & 0xC0) == 0x80) ++b;
        while ((last->text[e] & 0xC0) == 0x80) ++e;
        std::string literal = last->text.substr(b, e - b);
        if (literal.find('\n') != std::string::npos) continue;
        int where = 0;
        for (const SourceFile& s : files)
            for (size_t k = s.text.find(literal); k != std::string::npos; k = s.text.find(literal, k + 1))
                ++where;
        if (where == 1) {
            f.lastChapterLiteral = literal;
            return true;
        }
    }
    return false;
}

Fixture& Shared() {
    static Fixture f;
    static bool made = false;
    if (made) return f;
    made = true;
    SetMessageSink(DropMessage);
    std::memset(&f.warm, 0, sizeof f.warm);
    uint8_t* probe = bench::LoadCorpusArticle(1);
    if (!probe) {
        f.why = "no packed corpus in " KELVAR_CORPUS_DIR;
        return f;
    }
    PlainFree(probe);
    f.sourceDir = CorpusSourceDir();
    std::vector<SourceFile> files = ReadSources(f.sourceDir);
    if (files.size() < 100) {
        f.why = "no corpus source in " + f.sourceDir;
        return f;
    }
    {
        BenchReader r;
        r.cache = &f.warm;
        r.GoTo(kStartArticle);
        std::memcpy(r.pattern, "98765", 6);  // no digits in the text: the warming walk
        r.Search();
    }
    // Hebrew letters the text never has in this order: every candidate
    // anchor is tried and fails, as for a word that is not there.
    for (const char* word : {"zqzqz", "{{{{{", "xzxzx", "qbqbq"}) {
        std::vector<uint8_t> candidate(word, word + std::strlen(word) + 1);
        bool found = false;
        for (int n = kStartArticle; n <= 1050 && !found; ++n)
            found = FoldCacheLookup(&f.warm, n, candidate.data()) == FoldAnswer::kHit;
        if (!found) {
            f.absentPattern = candidate;
            break;
        }
    }
    if (f.absentPattern.empty() || !FindLastChapterPattern(f) || !FindLastChapterLiteral(f, files)) {
        f.why = "no pattern found only in the last chapter";
        return f;
    }
    f.ready = true;
    return f;
}

void RunWalk(benchmark::State& state, const uint8_t* pattern, bool cached, int expect) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(f.why.c_str());
        return;
    }
    BenchReader r;
    std::memcpy(r.pattern, pattern, SearchStringLength(pattern));
    r.cache = cached ? &f.warm : nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        r.GoTo(kStartArticle);
        state.ResumeTiming();
        const int result = r.Search();
        if (result != expect) {
            state.SkipWithError("unexpected search result");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["cache_bytes"] = double(f.warm.bytes);
}

const uint8_t kNoPattern[] = {0};

void BM_SearchWalkAbsent(benchmark::State& state) {
    Fixture& f = Shared();
    RunWalk(state, f.ready ? f.absentPattern.data() : kNoPattern, state.range(0) != 0, kSearchNothing);
}
BENCHMARK(BM_SearchWalkAbsent)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SearchWalkFirstHitInLastChapter(benchmark::State& state) {
    Fixture& f = Shared();
    RunWalk(state, f.ready ? f.lastChapterPattern.data() : kNoPattern, state.range(0) != 0, kSearchHit);
}
BENCHMARK(BM_SearchWalkFirstHitInLastChapter)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sample with every article's records after its first written `times`
// times (fewer where the article would decode to more than 65,535 bytes):
// as a source folder for grep and packed, in memory, for the walk.
struct ScaledText {
    bool ready = false;
    std::string why;
    std::string dir;
    std::map<uint16_t, std::vector<uint8_t>> resources;
    double factor = 0;  // decoded bytes against the sample's
};

// One source file with each article's records after its first written
// `times` times, or fewer as above (decoded: the articles' decoded lengths).
std::string Repeated(const std::string& file, int times, const std::vector<uint32_t>& decoded) {
    std::istringstream in(file);
    std::string out, line;
    std::vector<std::string> records;
    int article = 0;
    auto flush = [&] {
        uint32_t length = article > 0 && article <= kLastArticle ? decoded[size_t(article)] : 0;
        int r = times;
        while (r > 1 && uint64_t(length) * uint64_t(r) + 3 > 65535) --r;
        for (size_t k = 0; k < records.size(); ++k)
            for (int copy = 0; copy < (k == 0 ? 1 : r); ++copy) out += records[k] + "\n";
        records.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("@article ", 0) == 0) {
            flush();
            article = std::atoi(line.c_str() + 9);
            out += line + "\n";
        } else if (article > 0 && !line.empty() && line[0] != '#') {
            records.push_back(line);
        } else {
            out += line + "\n";
        }
    }
    flush();
    return out;
}

ScaledText MakeScaled(const std::string& sourceDir, int times) {
    ScaledText t;
    std::vector<uint32_t> decoded(kLastArticle + 1, 0);
    double sampleBytes = 0, scaledBytes = 0;
    UseResourceFolder(KELVAR_CORPUS_DIR);
    for (int n = kFirstArticle; n <= kLastArticle; ++n) {
        uint32_t length = 0;
        PlainFree(LoadArticleWithLength(n, nullptr, &length));
        decoded[size_t(n)] = length;
        sampleBytes += length;
    }
    t.dir = sourceDir + "-x" + std::to_string(times);
    mkdir(t.dir.c_str(), 0755);
    for (const SourceFile& file : ReadSources(sourceDir)) {
        const std::string text = file.name == "index.txt" ? file.text : Repeated(file.text, times, decoded);
        std::ofstream(t.dir + "/" + file.name, std::ios::binary) << text;
    }
    kelvar_tools::PackResult packed;
    if (!kelvar_tools::PackSource(t.dir, &packed, &t.why)) return t;
    for (kelvar_tools::PackedResource& r : packed.resources) {
        if (r.id != kIndexArticleNumber + kArticleResourceBase) scaledBytes += double(r.textLength);
        t.resources[r.id] = std::move(r.bytes);
    }
    t.factor = sampleBytes > 0 ? scaledBytes / sampleBytes : 0;
    t.ready = true;
    return t;
}

// The scaled texts, made once each.
const ScaledText& Scaled(const std::string& sourceDir, int times) {
    static std::map<int, ScaledText> made;
    auto it = made.find(times);
    if (it == made.end()) it = made.emplace(times, MakeScaled(sourceDir, times)).first;
    return it->second;
}

// One `grep -c -r -F -f literal-file dir`, started directly (no shell, and no
// copy of this process's pages); its wall time in milliseconds, or -1.
double TimeGrep(const std::string& patternFile, const std::string& dir) {
    const char* argv[] = {"grep", "-c", "-r", "-F", "-f", patternFile.c_str(), dir.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The first search of a run as the reader runs it: an empty fold cache
// filled by the walk (with the reader's workers, or the walk alone), a
// pattern found nowhere, over the sample with its records `text` times.
// Each iteration also times grep over the same text's source: the counters
// give both medians and their ratio.
void BM_SearchWalkFirst(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(f.why.c_str());
        return;
    }
    const int times = int(state.range(0));
    std::string grepDir = f.sourceDir;
    if (times > 1) {
        const ScaledText& t = Scaled(f.sourceDir, times);
        if (!t.ready) {
            state.SkipWithError(("no scaled text: " + t.why).c_str());
            return;
        }
        UseResourceFixtures(t.resources);
        grepDir = t.dir;
        state.counters["text_x"] = t.factor;
    }
    const std::string patternFile = f.sourceDir + "/../bench-grep-first";
    std::ofstream(patternFile, std::ios::binary) << "zqzqz\n";

    static ArticleFoldCache cache;
    cache.fillLoader = state.range(1) ? LoadArticleQuietly : nullptr;
    BenchReader r;
    std::memcpy(r.pattern, f.absentPattern.data(), f.absentPattern.size());
    r.cache = &cache;
    std::vector<double> walks, greps;
    for (auto _ : state) {
        state.PauseTiming();
        ResetFoldCache(&cache);
        r.GoTo(kStartArticle);
        greps.push_back(TimeGrep(patternFile, grepDir));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int result = r.Search();
        walks.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (result != kSearchNothing) {
            state.SkipWithError("unexpected search result");
            break;
        }
    }
    state.counters["cache_bytes"] = double(cache.bytes);
    state.counters["walk_ms"] = Median(walks);
    state.counters["grep_ms"] = Median(greps);
    state.counters["walk_per_grep"] = Median(greps) > 0 ? Median(walks) / Median(greps) : 0;
    ResetFoldCache(&cache);
    std::remove(patternFile.c_str());
    UseResourceFolder(KELVAR_CORPUS_DIR);
}
BENCHMARK(BM_SearchWalkFirst)
    ->ArgNames({"text", "workers"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void RunGrep(benchmark::State& state, const std::string& literal) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(f.why.c_str());
        return;
    }
    // The literal goes through a file so no shell quoting can change it.
    const std::string patternFile = f.sourceDir + "/../bench-grep-literal";
    {
        std::ofstream out(patternFile, std::ios::binary);
        out << literal << "\n";
    }
    const std::string command = "grep -c -r -F -f '" + patternFile + "' '" + f.sourceDir + "' > /dev/null";
    for (auto _ : state) {
        int rc = std::system(command.c_str());
        benchmark::DoNotOptimize(rc);
    }
    std::remove(patternFile.c_str());
}

void BM_GrepAbsentLiteral(benchmark::State& state) {
    RunGrep(state, "zqzqz");
}
BENCHMARK(BM_GrepAbsentLiteral)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepLastChapterLiteral(benchmark::State& state) {
    Fixture& f = Shared();
    RunGrep(state, f.lastChapterLiteral);
}
BENCHMARK(BM_GrepLastChapterLiteral)->Unit(benchmark::kMillisecond)->UseRealTime();

// Search Again when the next hit is a little further in the same pane: the
// matcher over the pane's own article, the two repaints and the banner.
void BM_SearchAgainInThePane(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(f.why.c_str());
        return;
    }
    BenchReader r;
    r.cache = &f.warm;
    // The most common letter code: hits on every line.
    std::memcpy(r.pattern, "a", 2);
    r.GoTo(609);
    for (auto _ : state) {
        if (r.Search() != kSearchHit) {
            state.SkipWithError("no hit");
            break;
        }
    }
}
BENCHMARK(BM_SearchAgainInThePane)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The word of chapter 1 (three letters or more, stored order, points left
// out) that the most articles hold: a frequent word for Find All.
std::vector<uint8_t> FrequentWord(Fixture& f) {
    uint8_t* text = LoadArticle(1, nullptr);
    if (!text) return {};
    std::vector<uint8_t> best;
    int bestArticles = -1;
    int tried = 0;
    for (const uint8_t* p = text; *p && tried < 40;) {
        const uint8_t* c = p + 2;
        std::vector<uint8_t> word;
        for (;; ++c) {
            if (*c == ' ' || *c == 0) {
                if (word.size() >= 3 && tried < 40) {
                    ++tried;
                    word.push_back(0);
                    int articles = 0;
                    for (int n = 1; n <= kLastArticle; ++n)
                        articles += FoldCacheLookup(&f.warm, n, word.data()) == FoldAnswer::kHit;
                    if (articles > bestArticles) {
                        bestArticles = articles;
                        best = word;
                    }
                }
                word.clear();
                if (*c == 0) break;
            } else if (!SearchIgnored(*c)) {
                word.push_back(*c);
            }
        }
        p = c + 1;
    }
    PlainFree(text);
    return best;
}

// Every hit of a frequent word over the whole text collected, with its row.
void BM_FindAllFrequentWord(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(f.why.c_str());
        return;
    }
    static const std::vector<uint8_t> word = FrequentWord(f);
    if (word.empty()) {
        state.SkipWithError("no frequent word");
        return;
    }
    const bool cached = state.range(0) != 0;
    size_t hits = 0;
    for (auto _ : state) {
        std::vector<FoundRow> rows;
        const int n = FindAllHits(
            word.data(), 12, cached ? &f.warm : nullptr,
            [](void*, int32_t n) { return LoadArticle(n, nullptr); }, nullptr, &rows);
        hits = n > 0 ? size_t(n) : 0;
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_FindAllFrequentWord)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

namespace {

// The same over articles already decoded (a copy handed out per article):
// what the matching and the rows cost without the decompression.
void BM_FindAllFrequentWordDecoded(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(f.why.c_str());
        return;
    }
    static const std::vector<uint8_t> word = FrequentWord(f);
    static std::vector<std::vector<uint8_t>> decoded = [] {
        std::vector<std::vector<uint8_t>> all(kLastArticle + 1);
        for (int n = 1; n <= kLastArticle; ++n) {
            uint32_t length = 0;
            uint8_t* text = LoadArticleWithLength(n, nullptr, &length);
            if (text) all[n].assign(text, text + length + kArticleTailBytes);
            PlainFree(text);
        }
        return all;
    }();
    size_t hits = 0;
    for (auto _ : state) {
        std::vector<FoundRow> rows;
        const int n = FindAllHits(
            word.data(), 12, &f.warm,
            [](void*, int32_t n) -> uint8_t* {
                const std::vector<uint8_t>& a = decoded[size_t(n)];
                if (a.empty()) return nullptr;
                auto* copy = static_cast<uint8_t*>(PlainAlloc(a.size()));
                if (copy) std::memcpy(copy, a.data(), a.size());
                return copy;
            },
            nullptr, &rows);
        hits = n > 0 ? size_t(n) : 0;
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_FindAllFrequentWordDecoded)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
