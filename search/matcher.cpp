#include "search/matcher.h"

#include <cstring>

#include "base/alloc.h"
#include "store/char_code.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr int32_t kLetterCount = 27;
constexpr uint8_t kFirstLetterCode = 0x61;
constexpr char16_t kUnicodeAlef = 0x05D0;

struct FoldTable {
    uint8_t fold[256];
};

// Filled once on first use from LegacyMap: codes outside 16..123 fold to
// themselves, the end to 0.
struct FoldHolder {
    FoldTable table;
    FoldHolder() {
        for (int c = 0; c < 256; ++c) table.fold[c] = uint8_t(c);
        for (int c = kFirstMappedCode; c <= kLastMappedCode; ++c) table.fold[c] = LegacyMap(uint8_t(c));
        table.fold[0] = 0;
    }
};

const FoldTable& Fold() {
    static const FoldHolder holder;
    return holder.table;
}

// The letter code for a unit of the mode's 27 letters or of U+05D0..U+05EA,
// 0 for any other unit.
uint8_t LetterCodeOf(char16_t u, int32_t displayBase) {
    const int64_t k = int64_t(u) - displayBase;
    if (k >= 0 && k < kLetterCount) return uint8_t(kFirstLetterCode + k);
    if (u >= kUnicodeAlef && u < kUnicodeAlef + kLetterCount)
        return uint8_t(kFirstLetterCode + (u - kUnicodeAlef));
    return 0;
}

}  // namespace

uint8_t SearchFold(uint8_t code) {
    return Fold().fold[code];
}

const uint8_t* SearchFoldTable() {
    return Fold().fold;
}

int32_t SearchStringLength(const uint8_t* pattern) {
    if (!pattern) return 0;
    int32_t n = 0;
    while (n < kSearchStringCodes && pattern[n] != 0) ++n;
    return n;
}

void ConvertSearchText(const char16_t* units, int32_t displayBase, uint8_t* out) {
    int32_t n = 0;
    if (units) {
        for (int32_t i = 0; i < kSearchStringCodes && units[i] != 0; ++i) {
            const char16_t u = units[i];
            if (uint8_t letter = LetterCodeOf(u, displayBase)) {
                out[n++] = letter;
                continue;
            }
            // A run of spaces keeps only its last one.
            if (u == kSpace && i + 1 < kSearchStringCodes && units[i + 1] == kSpace) continue;
            // Keeping only the low byte would turn pasted punctuation into
            // letters or cut the string; 0xFF occurs in no text.
            out[n++] = u > 0xFF ? kSearchForeign : uint8_t(u);
        }
    }
    out[n] = 0;
}

// The terminator of the record starting at p: the first 0 from its text on
// (the zero tail ends a damaged last record inside the buffer).
inline const uint8_t* RecordEnd(const uint8_t* p) {
    return p + 2 + std::strlen(reinterpret_cast<const char*>(p + 2));
}

RecordSpan* SplitRecords(const uint8_t* text, bool* failed) {
    if (failed) *failed = false;
    if (!text || text[0] == 0) return nullptr;
    // One block for the whole list: the spans of an article live and die
    // together, and a walk over 1,050 articles makes no allocation per record.
    size_t count = 0;
    for (const uint8_t* p = text; *p != 0; p = RecordEnd(p) + 1) ++count;
    auto* spans = static_cast<RecordSpan*>(PlainAlloc(count * sizeof(RecordSpan)));
    if (!spans) {
        if (failed) *failed = true;
        return nullptr;
    }
    size_t k = 0;
    for (const uint8_t* p = text; *p != 0; ++k) {
        const uint8_t* end = RecordEnd(p);
        spans[k].start = p;
        spans[k].end = end;
        spans[k].next = k + 1 < count ? &spans[k + 1] : nullptr;
        p = end + 1;
    }
    return spans;
}

void FreeRecordSpans(RecordSpan* list) {
    PlainFree(list);
}

const uint8_t* MatchBackward(const uint8_t* lower, const uint8_t* pattern, int32_t m, const uint8_t* from,
                             int32_t* length) {
    if (length) *length = 0;
    if (!lower || !pattern || !from || m <= 0) return nullptr;
    const FoldTable& fold = Fold();
    // The last code is compared after folding only, never as a wildcard. A
    // key that folds to nothing (a vowel point) would anchor on the ignored
    // codes themselves: no hit.
    const uint8_t key = fold.fold[pattern[m - 1]];
    if (key == 0) return nullptr;

    for (const uint8_t* q = from; q >= lower; --q) {
        if (fold.fold[*q] != key) continue;
        int32_t i = m - 2;
        const uint8_t* t = q - 1;
        for (;;) {
            // A star at the very start stands for nothing: the pattern is
            // used up, even where X is the record's lowest code.
            if (i < 0 || (i == 0 && fold.fold[pattern[0]] == kSearchStar)) {
                while (t >= lower && fold.fold[*t] == 0) --t;
                if (length) *length = int32_t(q - t);
                return q;
            }
            if (t < lower) break;
            const uint8_t c = fold.fold[*t];
            if (c == 0) {
                --t;
                continue;
            }
            const uint8_t f = fold.fold[pattern[i]];
            if (f == kSearchStar) {
                // The part before the star at its highest place at or below
                // t; when it is nowhere, no lower anchor can find it either.
                int32_t sub = 0;
                const uint8_t* a = MatchBackward(lower, pattern, i, t, &sub);
                if (!a) return nullptr;
                if (length) *length = sub + int32_t(q - a);
                return q;
            }
            if (f == kSearchAnyCode || f == c) {
                --i;
                --t;
                continue;
            }
            break;
        }
    }
    return nullptr;
}

int32_t FindInSpans(const uint8_t* text, const RecordSpan* spans, int32_t start, const uint8_t* pattern,
                    int32_t* length, const RecordSpan** hitSpan) {
    if (length) *length = 0;
    const int32_t m = SearchStringLength(pattern);
    if (!text || m == 0) return 0;
    for (const RecordSpan* s = spans; s; s = s->next) {
        const int64_t endOffset = s->end - text;
        if (start > endOffset) continue;  // the record lies wholly before the start
        const uint8_t* lower = s->start + 2;
        const uint8_t* from;
        if (start >= lower - text) {
            // Never the terminator itself: a hit stays inside the text.
            from = start < endOffset ? text + start : s->end - 1;
        } else {
            from = s->end - 1;
        }
        if (from < lower) continue;
        int32_t n = 0;
        const uint8_t* r = MatchBackward(lower, pattern, m, from, &n);
        if (r) {
            if (length) *length = n;
            if (hitSpan) *hitSpan = s;
            return int32_t(r - text);
        }
    }
    return 0;
}

int32_t FindInArticle(const uint8_t* text, int32_t start, const uint8_t* pattern, int32_t* length) {
    if (length) *length = 0;
    if (!text || SearchStringLength(pattern) == 0) return 0;
    bool failed = false;
    RecordSpan* spans = SplitRecords(text, &failed);
    if (failed) return kFindNoMemory;
    const int32_t result = FindInSpans(text, spans, start, pattern, length, nullptr);
    FreeRecordSpans(spans);
    return result;
}
