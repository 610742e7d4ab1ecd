#include "search/fold_cache.h"

#include <string.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "base/alloc.h"
#include "search/matcher.h"

// The workers of one fill. Each takes articles in order through `next`, and
// claims an article itself through its state (kUnknown to kClaimed), which
// the window thread claims the same way before it stores one. An article
// the cursors pass over unclaimed is left to the walk.
struct FoldFill {
    ArticleFoldCache* cache = nullptr;
    FoldLoader load = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> end{0};       // the window thread, while it waits, takes from here down
    std::atomic<bool> running{false};  // until the last worker has ended
    bool waitsOver = false;            // the window thread's: a wait ran out
    // The pattern of the search that began the fill, and for each article
    // the workers folded what it answers (0: not yet), set before the
    // article's state.
    uint8_t pattern[kSearchStringCapacity] = {};
    uint8_t answer[kLastArticle + 1] = {};
    int32_t count = 0;
    int32_t order[kLastArticle];
    int32_t wanted = 0;                       // workers
    std::thread first;                        // worker 0, the window thread's
    std::thread others[kMaxFoldWorkers - 1];  // worker k at k - 1, its parent's
};

namespace {

bool InRange(int32_t n) {
    return n >= kFirstArticle && n <= kLastArticle;
}

// The last byte equal to key in [begin, end), or nullptr.
const uint8_t* LastOf(const uint8_t* begin, const uint8_t* end, uint8_t key) {
#ifdef __GLIBC__
    return static_cast<const uint8_t*>(memrchr(begin, key, size_t(end - begin)));
#else
    while (end > begin)
        if (*--end == key) return end;
    return nullptr;
#endif
}

using State = ArticleFoldCache::State;

// The longest the window thread waits for one article a worker has: one
// article's load and fold takes some tens of microseconds.
constexpr auto kLongestWait = std::chrono::milliseconds(5);
// Without articles left to fold meanwhile: about what one article takes.
constexpr auto kIdleWait = std::chrono::microseconds(30);

// A moment of spinning: giving up the processor could cost a whole time
// slice when the machine is busy.
inline void Pause() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

uint8_t StateOf(const ArticleFoldCache* cache, int32_t n) {
    return __atomic_load_n(&cache->state[n], __ATOMIC_ACQUIRE);
}

void SetState(ArticleFoldCache* cache, int32_t n, uint8_t state) {
    __atomic_store_n(&cache->state[n], state, __ATOMIC_RELEASE);
}

bool Claim(ArticleFoldCache* cache, int32_t n) {
    uint8_t expected = State::kUnknown;
    return __atomic_compare_exchange_n(&cache->state[n], &expected, uint8_t(State::kClaimed), false,
                                       __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

// Folds the records of text as the cache keeps them (0, then each record's
// kept codes and a 0) into out, as far as cap bytes; returns the whole size.
size_t FoldRecords(const uint8_t* fold, const uint8_t* text, uint8_t* out, size_t cap) {
    size_t w = 0;
    if (cap > 0) out[0] = 0;
    ++w;
    for (const uint8_t* p = text; *p != 0;) {
        const uint8_t* c = p + 2;
        const size_t length = std::strlen(reinterpret_cast<const char*>(c));
        if (cap > w && cap - w > length) {
            // Every code is written and the pointer moves past the kept ones:
            // no branch on the codes.
            uint8_t* o = out + w;
            for (size_t k = 0; k < length; ++k) {
                const uint8_t f = fold[c[k]];
                *o = f;
                o += f != 0;
            }
            *o = 0;
            w = size_t(o - out) + 1;
        } else {
            for (size_t k = 0; k < length; ++k) {
                const uint8_t f = fold[c[k]];
                if (f == 0) continue;
                if (w < cap) out[w] = f;
                ++w;
            }
            if (w < cap) out[w] = 0;
            ++w;
        }
        p = c + length + 1;
    }
    return w;
}

FoldAnswer FoldedAnswer(const uint8_t* s, uint32_t size, const uint8_t* pattern);

// Folds the claimed article n and keeps it; on a failed allocation the
// claim is given back. scratch (cap bytes, may be null) saves a second pass;
// a worker also answers its fill's pattern.
bool Keep(ArticleFoldCache* cache, int32_t n, const uint8_t* text, uint8_t* scratch, size_t cap,
          FoldFill* answering) {
    const uint8_t* fold = SearchFoldTable();
    const size_t size = FoldRecords(fold, text, scratch, scratch ? cap : 0);
    auto* out = static_cast<uint8_t*>(PlainAlloc(size));
    if (!out) {
        SetState(cache, n, State::kUnknown);
        return false;
    }
    if (scratch && size <= cap)
        std::memcpy(out, scratch, size);
    else
        FoldRecords(fold, text, out, size);
    cache->folded[n] = out;
    cache->size[n] = uint32_t(size);
    // The walk would look the article up next: the answer while it is at hand.
    if (answering && answering->pattern[0] != 0)
        answering->answer[n] = uint8_t(FoldedAnswer(out, uint32_t(size), answering->pattern));
    __atomic_fetch_add(&cache->bytes, size, __ATOMIC_RELAXED);
    SetState(cache, n, State::kFolded);
    return true;
}

// Loads, folds and keeps the claimed article n; false when memory is short.
// buffer (optional): the worker's own for the text.
bool FoldClaimed(FoldFill* fill, int32_t n, uint8_t* scratch, uint8_t* buffer) {
    ArticleFoldCache* cache = fill->cache;
    uint8_t* text = fill->load(n, buffer);
    if (!text) {
        // The walk loads it itself, and says what is wrong with it.
        SetState(cache, n, State::kUnknown);
        return true;
    }
    const bool kept = Keep(cache, n, text, scratch, kFoldScratchBytes, fill);
    if (text != buffer) PlainFree(text);
    return kept;
}

// The window thread, waiting: one article from the far end of the order.
bool HelpFill(FoldFill* fill) {
    ArticleFoldCache* cache = fill->cache;
    if (fill->end.load(std::memory_order_relaxed) <= fill->next.load(std::memory_order_relaxed)) return false;
    const int32_t k = fill->end.fetch_sub(1, std::memory_order_relaxed) - 1;
    if (k < fill->next.load(std::memory_order_relaxed) || k < 0) return false;
    const int32_t n = fill->order[k];
    if (!Claim(cache, n)) return false;
    if (!cache->scratch) cache->scratch = static_cast<uint8_t*>(PlainAlloc(kFoldScratchBytes));
    FoldClaimed(fill, n, cache->scratch, nullptr);
    return true;
}

// Article n's state once no worker has it in its hands, or kClaimed when
// the wait ran out (or is not to be made). Waiting, the window thread folds
// articles the workers have not reached; with none left it waits a moment
// only, as a worker may have lost its processor for a while, and after a
// long wait no more in this fill.
uint8_t SettledState(const ArticleFoldCache* cache, int32_t n) {
    uint8_t s = StateOf(cache, n);
    FoldFill* fill = cache->fill;
    if (s != State::kClaimed || !fill || fill->waitsOver) return s;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kLongestWait;
    auto idleUntil = Clock::time_point::max();
    while ((s = StateOf(cache, n)) == State::kClaimed) {
        if (HelpFill(fill)) continue;
        const auto now = Clock::now();
        if (now > deadline) fill->waitsOver = true;
        if (idleUntil == Clock::time_point::max()) idleUntil = now + kIdleWait;
        if (now > deadline || now > idleUntil) break;
        Pause();
    }
    return s;
}

void RunWorker(FoldFill* fill) {
    // The text's buffer saves an allocation and a free per article: the
    // platform's heap may serve one thread at a time.
    auto* scratch = static_cast<uint8_t*>(PlainAlloc(kFoldScratchBytes));
    auto* buffer = static_cast<uint8_t*>(PlainAlloc(kArticleBufferBytes));
    ArticleFoldCache* cache = fill->cache;
    while (scratch && buffer && !fill->stop.load(std::memory_order_relaxed)) {
        const int32_t k = fill->next.fetch_add(1, std::memory_order_relaxed);
        if (k >= fill->end.load(std::memory_order_relaxed)) break;
        const int32_t n = fill->order[k];
        // Memory is short: the walk does the rest, as it does without workers.
        if (Claim(cache, n) && !FoldClaimed(fill, n, scratch, buffer)) break;
    }
    PlainFree(buffer);
    PlainFree(scratch);
}

// Worker `index` starts workers 2 * index + 1 and 2 * index + 2 and ends
// after them: the window thread starts and joins one thread only (starting
// one takes some milliseconds under some systems), and all are at work after
// a few starts.
void RunWorkerTree(FoldFill* fill, int32_t index) {
    int32_t children[2];
    int32_t started = 0;
    for (int32_t child = 2 * index + 1; child <= 2 * index + 2 && child < fill->wanted; ++child) {
        if (fill->stop.load(std::memory_order_relaxed)) break;
        try {
            fill->others[child - 1] = std::thread(RunWorkerTree, fill, child);
            children[started++] = child;
        } catch (...) {
            break;  // no more threads to be had: fewer workers
        }
    }
    RunWorker(fill);
    for (int32_t k = 0; k < started; ++k) fill->others[children[k] - 1].join();
    if (index == 0) fill->running.store(false, std::memory_order_release);
}

int32_t WorkerCount(const ArticleFoldCache* cache) {
    int32_t n = cache->fillWorkers;
    if (n <= 0) n = int32_t(std::thread::hardware_concurrency()) - 1;
    return n < 0 ? 0 : n > kMaxFoldWorkers ? kMaxFoldWorkers : n;
}

enum class Matched { kYes, kNotHere, kNotInRecord };

// Whether the folded pattern pf[0..m-1] matches with its last code at q; the
// 0 before every record stops the downward walk. As in the matcher, once the
// part before a star is missing below q, no lower q of the record matches.
Matched FoldedMatchAt(const uint8_t* q, const uint8_t* pf, int32_t m);

// Whether pf[0..m-1] matches anywhere from `from` down to its record's start.
bool FoldedFindDown(const uint8_t* from, const uint8_t* pf, int32_t m) {
    const uint8_t key = pf[m - 1];
    if (key == 0) return false;
    for (const uint8_t* q = from; *q != 0; --q) {
        if (*q != key) continue;
        Matched r = FoldedMatchAt(q, pf, m);
        if (r == Matched::kYes) return true;
        if (r == Matched::kNotInRecord) return false;
    }
    return false;
}

Matched FoldedMatchAt(const uint8_t* q, const uint8_t* pf, int32_t m) {
    int32_t i = m - 2;
    const uint8_t* t = q - 1;
    for (;;) {
        if (i < 0 || (i == 0 && pf[0] == kSearchStar)) return Matched::kYes;
        const uint8_t c = *t;
        if (c == 0) return Matched::kNotHere;  // below the record
        const uint8_t f = pf[i];
        if (f == kSearchStar) return FoldedFindDown(t, pf, i) ? Matched::kYes : Matched::kNotInRecord;
        if (f != kSearchAnyCode && f != c) return Matched::kNotHere;
        --i;
        --t;
    }
}

}  // namespace

void ResetFoldCache(ArticleFoldCache* cache) {
    if (!cache) return;
    FoldCacheStopFill(cache);
    for (int32_t n = 0; n <= kLastArticle; ++n) PlainFree(cache->folded[n]);
    PlainFree(cache->scratch);
    const FoldLoader loader = cache->fillLoader;
    const int32_t workers = cache->fillWorkers;
    std::memset(cache, 0, sizeof *cache);
    cache->fillLoader = loader;
    cache->fillWorkers = workers;
}

bool FoldCacheFilling(const ArticleFoldCache* cache) {
    return cache && cache->fill && cache->fill->running.load(std::memory_order_acquire);
}

void FoldCacheStopFill(ArticleFoldCache* cache) {
    if (!cache || !cache->fill) return;
    FoldFill* fill = cache->fill;
    fill->stop.store(true, std::memory_order_relaxed);
    if (fill->first.joinable()) fill->first.join();
    cache->fill = nullptr;
    delete fill;
}

void FoldCacheBeginFill(ArticleFoldCache* cache, int32_t from, const uint8_t* pattern) {
    if (!cache || !cache->fillLoader) return;
    if (cache->fill) {
        if (FoldCacheFilling(cache)) return;
        FoldCacheStopFill(cache);  // done: its threads have ended
    }
    const int32_t workers = WorkerCount(cache);
    if (workers == 0) return;
    auto* fill = new (std::nothrow) FoldFill;
    if (!fill) return;
    fill->cache = cache;
    fill->load = cache->fillLoader;
    if (pattern) std::memcpy(fill->pattern, pattern, size_t(SearchStringLength(pattern)));
    if (!InRange(from)) from = kFirstArticle;
    for (int32_t k = 0; k < kLastArticle; ++k) {
        const int32_t n = (from - kFirstArticle + k) % kLastArticle + kFirstArticle;
        if (StateOf(cache, n) == State::kUnknown) fill->order[fill->count++] = n;
    }
    if (fill->count == 0) {
        delete fill;
        return;
    }
    fill->end.store(fill->count, std::memory_order_relaxed);
    fill->wanted = workers < fill->count ? workers : fill->count;
    fill->running.store(true, std::memory_order_relaxed);
    try {
        fill->first = std::thread(RunWorkerTree, fill, 0);
    } catch (...) {
        delete fill;  // no thread to be had: the walk alone
        return;
    }
    cache->fill = fill;
}

namespace {

// The first q in [p, end) holding key, with prev (unless negative) just
// before it; p[-1] must be readable. Eight codes at a time: most of the
// folded text is passed over without a byte compare.
const uint8_t* NextCandidate(const uint8_t* p, const uint8_t* end, uint8_t key, int32_t prev) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t keys = kOnes * key;
    const uint64_t prevs = kOnes * uint8_t(prev < 0 ? 0 : prev);
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        const uint64_t x = w ^ keys;
        // A flag at every byte equal to key (and, after a borrow, at some
        // others): the bytes are checked one by one below.
        uint64_t flags = (x - kOnes) & ~x & kHigh;
        if (flags && prev >= 0) {
            std::memcpy(&w, p - 1, 8);
            const uint64_t y = w ^ prevs;
            flags &= (y - kOnes) & ~y & kHigh;
        }
        if (!flags) continue;
        for (int k = 0; k < 8; ++k)
            if (p[k] == key && (prev < 0 || p[k - 1] == prev)) return p + k;
    }
    for (; p < end; ++p)
        if (*p == key && (prev < 0 || p[-1] == prev)) return p;
    return nullptr;
}

// The answer of a folded article's codes s[0..size) for pattern.
FoldAnswer FoldedAnswer(const uint8_t* s, uint32_t size, const uint8_t* pattern) {
    const int32_t m = SearchStringLength(pattern);
    if (m == 0) return FoldAnswer::kNoHit;
    uint8_t pf[kSearchStringCapacity] = {};
    for (int32_t i = 0; i < m; ++i) pf[i] = SearchFold(pattern[i]);
    const uint8_t key = pf[m - 1];
    if (key == 0) return FoldAnswer::kNoHit;

    const uint8_t* end = s + size;
    bool star = false;
    for (int32_t i = 1; i < m - 1; ++i) star = star || pf[i] == kSearchStar;
    if (!star) {
        // Without a star inside, candidates may be tried in any order; a
        // plain code before the last narrows them to the pairs.
        const uint8_t before = m >= 2 ? pf[m - 2] : 0;
        const int32_t prev = before != 0 && before != kSearchAnyCode && before != kSearchStar ? before : -1;
        for (const uint8_t* p = s + 1; p < end;) {
            const uint8_t* q = NextCandidate(p, end, key, prev);
            if (!q) break;
            if (FoldedMatchAt(q, pf, m) == Matched::kYes) return FoldAnswer::kHit;
            p = q + 1;
        }
        return FoldAnswer::kNoHit;
    }
    // Record by record, each from its last code down, as the matcher goes:
    // once a candidate's part before a star is missing, the record is done.
    for (const uint8_t* record = s + 1; record < end;) {
        const auto* stop = static_cast<const uint8_t*>(std::memchr(record, 0, size_t(end - record)));
        if (!stop) break;
        for (const uint8_t* top = stop; top > record;) {
            const uint8_t* q = LastOf(record, top, key);
            if (!q) break;
            const Matched r = FoldedMatchAt(q, pf, m);
            if (r == Matched::kYes) return FoldAnswer::kHit;
            if (r == Matched::kNotInRecord) break;
            top = q;
        }
        record = stop + 1;
    }
    return FoldAnswer::kNoHit;
}

bool SamePattern(const uint8_t* a, const uint8_t* b) {
    const int32_t m = SearchStringLength(a);
    return m == SearchStringLength(b) && std::memcmp(a, b, size_t(m)) == 0;
}

}  // namespace

FoldAnswer FoldCacheLookup(const ArticleFoldCache* cache, int32_t n, const uint8_t* pattern) {
    if (!cache || !InRange(n)) return FoldAnswer::kUnknown;
    const uint8_t state = SettledState(cache, n);
    if (state == State::kUnusable) return FoldAnswer::kUnusable;
    if (state != State::kFolded) return FoldAnswer::kUnknown;
    const FoldFill* fill = cache->fill;
    if (fill && fill->answer[n] != 0 && SamePattern(fill->pattern, pattern))
        return FoldAnswer(fill->answer[n]);
    return FoldedAnswer(cache->folded[n], cache->size[n], pattern);
}

void FoldCacheStore(ArticleFoldCache* cache, int32_t n, const uint8_t* text) {
    if (!cache || !InRange(n) || !text || !Claim(cache, n)) return;
    if (!cache->scratch) cache->scratch = static_cast<uint8_t*>(PlainAlloc(kFoldScratchBytes));
    Keep(cache, n, text, cache->scratch, kFoldScratchBytes, nullptr);
}

void FoldCacheMarkUnusable(ArticleFoldCache* cache, int32_t n) {
    if (!cache || !InRange(n)) return;
    for (;;) {
        const uint8_t state = SettledState(cache, n);
        // Still in a worker's hands: the next walk meets the article again.
        if (state == State::kClaimed || state == State::kUnusable) return;
        if (state == State::kFolded) {
            // Only this thread frees or replaces what is folded.
            PlainFree(cache->folded[n]);
            __atomic_fetch_sub(&cache->bytes, size_t(cache->size[n]), __ATOMIC_RELAXED);
            cache->folded[n] = nullptr;
            cache->size[n] = 0;
            SetState(cache, n, State::kUnusable);
            return;
        }
        uint8_t expected = State::kUnknown;
        if (__atomic_compare_exchange_n(&cache->state[n], &expected, uint8_t(State::kUnusable), false,
                                        __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
            return;
        // A worker claimed it just now: settle again.
    }
}
