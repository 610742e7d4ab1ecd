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

// One loaded article and its spans, released on every way out.
struct LoadedArticle {
    uint8_t* text = nullptr;
    RecordSpan* spans = nullptr;
    ~LoadedArticle() {
        FreeRecordSpans(spans);
        PlainFree(text);
    }
};

void Append(std::vector<uint8_t>& out, const Heading& h) {
    if (h.length <= 0) return;
    if (!out.empty()) out.push_back(kSpace);
    out.insert(out.end(), h.codes, h.codes + h.length);
}

}  // namespace

namespace {
FoundRow RowIn(const uint8_t* text, uint16_t article, uint16_t hitStart, uint16_t hitEnd, int32_t first,
               int32_t end);
}  // namespace

FoundRow MakeFoundRow(const uint8_t* text, uint16_t article, uint16_t hitStart, uint16_t hitEnd) {
    int32_t first = 0, end = 0;
    if (!RecordAround(text, hitStart, &first, &end)) first = end = -1;
    return RowIn(text, article, hitStart, hitEnd, first, end);
}

namespace {
// The row for a hit in the record whose text is [first, end); first < 0: none.
FoundRow RowIn(const uint8_t* text, uint16_t article, uint16_t hitStart, uint16_t hitEnd, int32_t first,
               int32_t end) {
    FoundRow row{};
    row.hit = FoundHit{article, hitStart, hitEnd};
    // Display order: the heading read second stands left of the one read first.
    const Headings headings = FindHeadings(text);
    Append(row.heading, headings.second);
    Append(row.heading, headings.first);

    if (first < 0 || hitStart < first || hitEnd > end) return row;
    // Reading order runs down the stored offsets: the words before the hit
    // lie above it, the words after it below.
    const int32_t lo = SpanWords(text, hitStart, -1, first, end, kFindAllContextWords);
    const int32_t hi = SpanWords(text, hitEnd - 1, 1, first, end, kFindAllContextWords) + 1;
    row.context.assign(text + lo, text + hi);
    row.markStart = hitStart - lo;
    row.markEnd = hitEnd - lo;
    return row;
}
}  // namespace

int FindAllHits(const uint8_t* pattern, int32_t fractionCode, ArticleFoldCache* cache, ArticleLoader load,
                void* loadContext, std::vector<FoundRow>* rows) {
    if (!rows || !load || SearchStringLength(pattern) == 0) return 0;
    FoldCacheBeginFill(cache, kFirstArticle, pattern);
    try {
        for (int32_t i = kFirstArticle; i <= kLastArticle; ++i) {
            if (fractionCode <= kMinimalFractionLimit && i % 2 == 0) continue;
            const FoldAnswer known = FoldCacheLookup(cache, i, pattern);
            if (known == FoldAnswer::kNoHit || known == FoldAnswer::kUnusable) continue;
            LoadedArticle article;
            const unsigned long failedBefore = FailedAllocations();
            article.text = load(loadContext, i);
            const uint8_t* text = article.text;
            // Short of memory: the list would lack this article's hits.
            if (!text && FailedAllocations() != failedBefore) return kFindAllNoMemory;
            if (!text || !ArticleCanBeShown(text)) {
                FoldCacheMarkUnusable(cache, i);
                continue;
            }
            if (known == FoldAnswer::kUnknown) FoldCacheStore(cache, i, text);
            bool failed = false;
            article.spans = SplitRecords(text, &failed);
            if (failed) return kFindAllNoMemory;
            // Each hit moves the start on in reading order, and the next
            // search begins at the hit's record; the count bounds the loop
            // however the data looks.
            const RecordSpan* from = article.spans;
            int32_t start = 0;
            for (int guard = 0; from && guard <= 0x10000; ++guard) {
                int32_t length = 0;
                const RecordSpan* at = nullptr;
                const int32_t r = FindInSpans(text, from, start, pattern, &length, &at);
                if (r <= 0) break;
                const int32_t hitStart = r - length + 1;
                // The hit's record is known: no walk from the article's start.
                const int32_t first = int32_t(at->start - text) + 2, end = int32_t(at->end - text);
                rows->push_back(RowIn(text, uint16_t(i), uint16_t(hitStart), uint16_t(r + 1), first, end));
                // As OffsetAfterHit: below the hit, or the next record when
                // the hit reaches its record's first text byte.
                if (hitStart == first) {
                    from = at->next;
                    start = end + 1;
                } else {
                    from = at;
                    start = hitStart - 1;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return kFindAllNoMemory;
    }
    return static_cast<int>(rows->size());
}
