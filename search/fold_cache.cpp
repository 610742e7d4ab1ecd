#include "search/fold_cache.h"

#include <string.h>

#include <cstring>

#include "base/alloc.h"
#include "search/matcher.h"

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
    for (int32_t n = 0; n <= kLastArticle; ++n) PlainFree(cache->folded[n]);
    std::memset(cache, 0, sizeof *cache);
}

FoldAnswer FoldCacheLookup(const ArticleFoldCache* cache, int32_t n, const uint8_t* pattern) {
    if (!cache || !InRange(n)) return FoldAnswer::kUnknown;
    if (cache->state[n] == ArticleFoldCache::kUnusable) return FoldAnswer::kUnusable;
    if (cache->state[n] != ArticleFoldCache::kFolded) return FoldAnswer::kUnknown;
    const int32_t m = SearchStringLength(pattern);
    if (m == 0) return FoldAnswer::kNoHit;
    uint8_t pf[kSearchStringCapacity] = {};
    for (int32_t i = 0; i < m; ++i) pf[i] = SearchFold(pattern[i]);
    const uint8_t key = pf[m - 1];
    if (key == 0) return FoldAnswer::kNoHit;

    const uint8_t* s = cache->folded[n];
    const uint8_t* end = s + cache->size[n];
    bool star = false;
    for (int32_t i = 1; i < m - 1; ++i) star = star || pf[i] == kSearchStar;
    if (!star) {
        // Without a star inside, candidates may be tried in any order.
        for (const uint8_t* p = s + 1; p < end;) {
            const auto* q = static_cast<const uint8_t*>(std::memchr(p, key, size_t(end - p)));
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

void FoldCacheStore(ArticleFoldCache* cache, int32_t n, const uint8_t* text) {
    if (!cache || !InRange(n) || !text || cache->state[n] != ArticleFoldCache::kUnknown) return;
    // First count, then fill: one exact block per article.
    size_t size = 1;
    for (const uint8_t* p = text; *p != 0;) {
        const uint8_t* c = p + 2;
        for (; *c != 0; ++c)
            if (SearchFold(*c) != 0) ++size;
        ++size;
        p = c + 1;
    }
    auto* out = static_cast<uint8_t*>(PlainAlloc(size));
    if (!out) return;
    uint8_t* w = out;
    *w++ = 0;
    for (const uint8_t* p = text; *p != 0;) {
        const uint8_t* c = p + 2;
        for (; *c != 0; ++c) {
            const uint8_t f = SearchFold(*c);
            if (f != 0) *w++ = f;
        }
        *w++ = 0;
        p = c + 1;
    }
    cache->folded[n] = out;
    cache->size[n] = uint32_t(size);
    cache->state[n] = ArticleFoldCache::kFolded;
    cache->bytes += size;
}

void FoldCacheMarkUnusable(ArticleFoldCache* cache, int32_t n) {
    if (!cache || !InRange(n)) return;
    PlainFree(cache->folded[n]);
    if (cache->state[n] == ArticleFoldCache::kFolded) cache->bytes -= cache->size[n];
    cache->folded[n] = nullptr;
    cache->size[n] = 0;
    cache->state[n] = ArticleFoldCache::kUnusable;
}
