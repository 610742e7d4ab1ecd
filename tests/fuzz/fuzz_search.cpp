// Arbitrary article bytes, patterns and start offsets through FindInArticle
// and, record by record, MatchBackward. Checks that every hit lies inside the
// record searched and never above the start within the start's record, that
// its length stays inside that record's text, and that the fold cache gives
// the same answer for the whole article. Stars nest at most 33 deep, and a
// missing part before a star ends the record's search, so a long text of
// repeated letters cannot make the matcher slow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/alloc.h"
#include "search/fold_cache.h"
#include "search/matcher.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

ArticleFoldCache g_cache;

// A record's first text byte and terminator, for the record holding `at`.
bool RecordOf(const uint8_t* text, int32_t at, int32_t* lower, int32_t* end) {
    int32_t p = 0;
    while (text[p] != 0) {
        int32_t e = p + 2;
        while (text[e] != 0) ++e;
        if (at >= p && at <= e) {
            *lower = p + 2;
            *end = e;
            return true;
        }
        p = e + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Pattern length (0..33), the pattern, a 16-bit start, the article.
    const size_t m = data[0] % (kSearchStringCodes + 1);
    if (size < 1 + m + 2) return 0;
    uint8_t pattern[kSearchStringCapacity] = {};
    std::memcpy(pattern, data + 1, m);
    // Wildcards are common in what users type: make some bytes stars.
    for (size_t i = 0; i < m; ++i)
        if (pattern[i] == 0) pattern[i] = kSearchStar;
    const int32_t start = int32_t(data[1 + m] | data[2 + m] << 8);
    const size_t n = size - (3 + m);
    if (n > 60000) return 0;
    std::vector<uint8_t> text(data + 3 + m, data + size);
    text.insert(text.end(), 4, 0);  // the closing flags byte and the zero tail
    const uint8_t* t = text.data();

    int32_t length = -1;
    const int32_t r = FindInArticle(t, start, pattern, &length);
    Check(r >= 0);
    if (r > 0) {
        int32_t lower = 0, end = 0;
        Check(RecordOf(t, r, &lower, &end));
        Check(r >= lower && r < end);
        Check(length >= 1 && r - length + 1 >= lower);
        if (start >= lower && start <= end) Check(r <= start);
    } else {
        Check(length == 0);
    }

    // Record by record from the top of each text: the anchor stays between
    // lower and from.
    bool any = false;
    int32_t p = 0;
    while (t[p] != 0) {
        int32_t e = p + 2;
        while (t[e] != 0) ++e;
        if (e - 1 >= p + 2 && m > 0) {
            int32_t len = 0;
            const uint8_t* a = MatchBackward(t + p + 2, pattern, int32_t(m), t + e - 1, &len);
            if (a) {
                any = true;
                Check(a >= t + p + 2 && a <= t + e - 1);
                Check(a - len + 1 >= t + p + 2);
            }
        }
        p = e + 1;
    }

    const int32_t whole = FindInArticle(t, 0, pattern, &length);
    Check((whole > 0) == any);
    ResetFoldCache(&g_cache);
    FoldCacheStore(&g_cache, 1, t);
    const FoldAnswer answer = FoldCacheLookup(&g_cache, 1, pattern);
    Check(answer == (whole > 0 ? FoldAnswer::kHit : FoldAnswer::kNoHit));
    ResetFoldCache(&g_cache);
    return 0;
}
