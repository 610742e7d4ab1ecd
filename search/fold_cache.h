// What a whole-text search keeps of each article after its first visit: the
// article's codes folded as the matcher compares them, ignored codes left
// out, one 0 between records. From it the walk knows for certain whether an
// article searched from its start holds a hit, without loading and
// decompressing it again; a hit is still found in the loaded article by
// FindInArticle, so results are exactly those of the plain walk. Worker
// threads may fold the articles ahead of the walk (FoldCacheBeginFill); only
// the thread that owns the cache looks articles up, stores and resets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/article_store.h"

// Loads article n for a worker filling the cache: callable from any thread,
// shows no message. Decodes into buffer (kArticleBufferBytes) when one is
// given, else into a block of its own (freed with PlainFree), and returns
// the text; nullptr on any failure (the walk then loads the article itself,
// as it would without workers). LoadArticleQuietly is one.
using FoldLoader = uint8_t* (*)(int32_t n, uint8_t* buffer);

struct FoldFill;  // the worker threads of a fill

struct ArticleFoldCache {
    enum State : uint8_t { kUnknown = 0, kFolded = 1, kUnusable = 2, kClaimed = 3 };
    uint8_t* folded[kLastArticle + 1];  // 0, record, 0, record, ..., 0; PlainAlloc
    uint32_t size[kLastArticle + 1];
    uint8_t state[kLastArticle + 1];  // atomic while a fill runs; kClaimed: being folded
    size_t bytes;                     // folded bytes held

    // Set by the owner and kept by ResetFoldCache. Without a loader the walk
    // fills the cache alone, one article at a time.
    FoldLoader fillLoader;
    int32_t fillWorkers;  // 0: one fewer than the processors, at most kMaxFoldWorkers

    FoldFill* fill;    // running or finished workers, until FoldCacheStopFill
    uint8_t* scratch;  // the window thread's folding space (kFoldScratchBytes)
};

constexpr int32_t kMaxFoldWorkers = 7;
// Room for the folded codes of any article LoadArticle gives (at most 65,535
// decoded bytes): each worker holds one such block, and one of
// kArticleBufferBytes for the text, while it runs.
constexpr size_t kFoldScratchBytes = 0x10000 + 16;

enum class FoldAnswer { kUnknown, kNoHit, kHit, kUnusable };

// Stops a fill and frees what the cache holds; it forgets every article but
// keeps fillLoader and fillWorkers.
void ResetFoldCache(ArticleFoldCache* cache);

// With a fillLoader, starts worker threads that fold every article not yet
// known, from article `from` on in the walk's order (on to 1050, then from
// 1), unless workers are still at it. They go on after the walk that
// started them has ended; a walk meanwhile uses what they have folded and
// does the rest itself. pattern (optional): the starting search's, which
// the workers answer for each article they fold, so that its lookups cost
// the walk nothing.
void FoldCacheBeginFill(ArticleFoldCache* cache, int32_t from, const uint8_t* pattern = nullptr);

// Whether workers are still folding.
bool FoldCacheFilling(const ArticleFoldCache* cache);

// Stops the workers (each ends with the article in its hands) and waits
// for them: at most one article's load and fold.
void FoldCacheStopFill(ArticleFoldCache* cache);

// Whether article n, searched whole for pattern, holds a hit; kUnknown for
// an article not seen yet (or a number outside 1..1050). For an article a
// worker is folding, the caller folds articles the workers have not reached
// meanwhile, or with none left waits some tens of microseconds; then the
// article counts as not seen. Past a wait of 5 ms it never waits on this
// fill again.
FoldAnswer FoldCacheLookup(const ArticleFoldCache* cache, int32_t n, const uint8_t* pattern);

// Keeps article n's folded codes. text is a decoded article with its zero
// tail. When memory is short, or a worker has the article, nothing is kept
// and the walk simply loads the article again next time.
void FoldCacheStore(ArticleFoldCache* cache, int32_t n, const uint8_t* text);

// Article n cannot be loaded or shown: the walk skips it from now on.
void FoldCacheMarkUnusable(ArticleFoldCache* cache, int32_t n);
