#include "search/find_all.h"

#include <new>

#include "base/alloc.h"
#include "search/matcher.h"
#include "search/search_walk.h"
#include "store/article_store.h"

namespace {

constexpr uint8_t kSpace = 0x20;

// The record whose text holds offset at: its first text byte and its
// terminator. False when at lies in no record's text.
bool RecordAround(const uint8_t* text, int32_t at, int32_t* first, int32_t* end) {
    int32_t p = 0;
    while (text[p] != 0) {
        int32_t e = p + 2;
        while (text[e] != 0) ++e;
        if (at >= p + 2 && at <= e) {
            *first = p + 2;
            *end = e;
            return true;
        }
        p = e + 1;
    }
    return false;
}

// Moves from `from` by step (+1 or -1) over at most `words` words, staying
// inside [first, end): the last offset taken.
int32_t SpanWords(const uint8_t* text, int32_t from, int step, int32_t first, int32_t end, int words) {
    int32_t p = from;
    int seen = 0;
    bool inWord = false;
    for (int32_t q = from + step; q >= first && q < end; q += step) {
        if (text[q] == kSpace) {
            if (inWord && ++seen == words) break;
            inWord = false;
        } else {
            inWord = true;
        }
        p = q;
    }
    // No bare spaces at the ends of the context.
    while (p != from && text[p] == kSpace) p -= step;
    return p;
}

void Append(std::vector<uint8_t>& out, const Heading& h) {
    if (h.length <= 0) return;
    if (!out.empty()) out.push_back(kSpace);
    out.insert(out.end(), h.codes, h.codes + h.length);
}

}  // namespace

FoundRow MakeFoundRow(const uint8_t* text, uint16_t article, uint16_t hitStart, uint16_t hitEnd) {
    FoundRow row{};
    row.hit = FoundHit{article, hitStart, hitEnd};
    // Display order: the heading read second stands left of the one read first.
    const Headings headings = FindHeadings(text);
    Append(row.heading, headings.second);
    Append(row.heading, headings.first);

    int32_t first = 0, end = 0;
    if (!RecordAround(text, hitStart, &first, &end) || hitEnd > end) return row;
    // Reading order runs down the stored offsets: the words before the hit
    // lie above it, the words after it below.
    const int32_t lo = SpanWords(text, hitStart, -1, first, end, kFindAllContextWords);
    const int32_t hi = SpanWords(text, hitEnd - 1, 1, first, end, kFindAllContextWords) + 1;
    row.context.assign(text + lo, text + hi);
    row.markStart = hitStart - lo;
    row.markEnd = hitEnd - lo;
    return row;
}

int FindAllHits(const uint8_t* pattern, int32_t fractionCode, ArticleFoldCache* cache, ArticleLoader load,
                void* loadContext, std::vector<FoundRow>* rows) {
    if (!rows || !load || SearchStringLength(pattern) == 0) return 0;
    try {
        for (int32_t i = kFirstArticle; i <= kLastArticle; ++i) {
            if (fractionCode <= kMinimalFractionLimit && i % 2 == 0) continue;
            const FoldAnswer known = FoldCacheLookup(cache, i, pattern);
            if (known == FoldAnswer::kNoHit || known == FoldAnswer::kUnusable) continue;
            uint8_t* text = load(loadContext, i);
            if (!text || !ArticleCanBeShown(text)) {
                PlainFree(text);
                FoldCacheMarkUnusable(cache, i);
                continue;
            }
            if (known == FoldAnswer::kUnknown) FoldCacheStore(cache, i, text);
            int32_t start = 0;
            // Each hit moves the start on in reading order; the count bounds
            // the loop however the data looks.
            for (int guard = 0; guard <= 0x10000; ++guard) {
                int32_t length = 0;
                const int32_t r = FindInArticle(text, start, pattern, &length);
                if (r == kFindNoMemory) {
                    PlainFree(text);
                    return kFindAllNoMemory;
                }
                if (r <= 0) break;
                const int32_t hitStart = r - length + 1;
                rows->push_back(MakeFoundRow(text, uint16_t(i), uint16_t(hitStart), uint16_t(r + 1)));
                start = OffsetAfterHit(text, hitStart);
                if (start <= 0) break;
            }
            PlainFree(text);
        }
    } catch (const std::bad_alloc&) {
        return kFindAllNoMemory;
    }
    return static_cast<int>(rows->size());
}
