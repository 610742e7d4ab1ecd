// The whole-text search against `grep -c` over the sample's UTF-8 source (the
// files the corpus generator writes), the way a user would search a plain
// dump: a pattern found nowhere (the full walk over 1,049 articles) and one
// whose first hit is in the last chapter, each walk without the fold cache
// (every article loaded and decompressed) and with it (after a first walk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"
#include "bench_support.h"
#include "search/fold_cache.h"
#include "search/matcher.h"
#include "search/search_walk.h"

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
        view->firstRow = 0;
    }
    void GoTo(uint16_t n) {
        lesson = n;
        current = nullptr;
        Show(upper, n);
        Show(lower, n + 1);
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
        c.hooks.context = this;
        c.hooks.loadArticle = [](void*, int32_t n) { return LoadArticle(n, nullptr); };
        c.hooks.setCurrentArticle = [](void* s, uint16_t n) { static_cast<BenchReader*>(s)->lesson = n; };
        c.hooks.setCurrentPane = [](void* s, TextView* v) { static_cast<BenchReader*>(s)->current = v; };
        c.hooks.reloadUpperPane = [](void* s) {
            auto* r = static_cast<BenchReader*>(s);
            Show(r->upper, r->lesson);
        };
        c.hooks.loadLowerPane = [](void* s) {
            auto* r = static_cast<BenchReader*>(s);
            Show(r->lower, r->lesson + 1);
        };
        c.hooks.repaint = [](void* s, uint32_t flags) {
            auto* r = static_cast<BenchReader*>(s);
            PaintTextView(r->upper, (flags & 0x100) != 0);
            PaintTextView(r->lower, false);
        };
        return RunSearch(&c);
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
