// What a whole-text search keeps of each article after its first visit: the
// article's codes folded as the matcher compares them, ignored codes left
// out, one 0 between records. From it the walk knows for certain whether an
// article searched from its start holds a hit, without loading and
// decompressing it again; a hit is still found in the loaded article by
// FindInArticle, so results are exactly those of the plain walk.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/article_store.h"

struct ArticleFoldCache {
    enum State : uint8_t { kUnknown = 0, kFolded = 1, kUnusable = 2 };
    uint8_t* folded[kLastArticle + 1];  // 0, record, 0, record, ..., 0; PlainAlloc
    uint32_t size[kLastArticle + 1];
    uint8_t state[kLastArticle + 1];
    size_t bytes;  // folded bytes held
};

enum class FoldAnswer { kUnknown, kNoHit, kHit, kUnusable };

// Frees what the cache holds and forgets every article.
void ResetFoldCache(ArticleFoldCache* cache);

// Whether article n, searched whole for pattern, holds a hit; kUnknown for
// an article not seen yet (or a number outside 1..1050).
FoldAnswer FoldCacheLookup(const ArticleFoldCache* cache, int32_t n, const uint8_t* pattern);

// Keeps article n's folded codes. text is a decoded article with its zero
// tail. When memory is short nothing is kept and the walk simply loads the
// article again next time.
void FoldCacheStore(ArticleFoldCache* cache, int32_t n, const uint8_t* text);

// Article n cannot be loaded or shown: the walk skips it from now on.
void FoldCacheMarkUnusable(ArticleFoldCache* cache, int32_t n);
