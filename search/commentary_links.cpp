#include "search/commentary_links.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "search/matcher.h"
#include "store/article_records.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kApostrophe = 0x27;
// At least this many leading words make a match, unless the line has fewer.
// A match is a run of the line's leading words in one paragraph: at least
// kLeastWords of them, or one that opens its paragraph. A short run turns up
// by chance far ahead, so one under kStrongWords counts only up to
// kWeakReach paragraphs past the previous link; commentaries move on slowly.
constexpr int32_t kLeastWords = 2;
constexpr int32_t kStrongWords = 3;
constexpr int32_t kWeakReach = 4;

// A code that belongs to a word's key: a letter in any of its forms, or a
// digit. Vowel points fold to nothing; punctuation and pass-through bytes
// are left out.
inline bool KeyCode(uint8_t c) {
    return (c >= 0x10 && c <= 0x14) || (c >= 0x41 && c <= 0x7B) || (c >= '0' && c <= '9');
}

// One word in reading order: its folded key and where its codes lie.
struct Word {
    uint32_t hash;
    uint32_t key;  // into WordList::keys
    uint16_t keyLength;
    bool abbreviation;  // ends in an apostrophe, as "וכו'"
    bool opens;         // the first word of its paragraph after the label
    int32_t lo;         // lowest stored code of the word's letters and points
    int32_t hi;         // one past the highest
    int32_t record;     // index into the record list of its article
};

struct WordList {
    std::vector<Word> words;
    std::vector<uint8_t> keys;
};

// Cuts one record's text into words in reading order: a record stored in
// display order (kRecordDisplayOrder) reads from its last stored code down.
void AddWords(const ArticleRecord& r, int32_t recordIndex, const uint8_t* article, WordList* list) {
    const int32_t n = int32_t(r.length);
    const bool reversed = (r.flags & kRecordDisplayOrder) != 0;
    const int32_t textStart = int32_t(r.text - article);
    // The word that opens the paragraph: the one after a hanging label.
    const size_t opening = list->words.size() + (LabelLevel(r.second) > 0 ? 1 : 0);
    int32_t i = 0;
    while (i < n) {
        // Positions in reading order; at(i) is the stored index.
        auto at = [&](int32_t k) { return reversed ? n - 1 - k : k; };
        while (i < n && r.text[at(i)] == kSpace) ++i;
        if (i >= n) break;
        Word w{};
        w.key = uint32_t(list->keys.size());
        w.record = recordIndex;
        uint32_t hash = 2166136261u;
        int32_t first = -1, last = -1;  // reading positions of the first and last key code
        uint8_t lastCode = 0;
        for (; i < n && r.text[at(i)] != kSpace; ++i) {
            const uint8_t c = r.text[at(i)];
            lastCode = c;
            const uint8_t f = SearchFold(c);
            if (f == 0 || !KeyCode(c)) continue;
            if (first < 0) first = i;
            last = i;
            list->keys.push_back(f);
            hash = (hash ^ f) * 16777619u;
        }
        w.keyLength = uint16_t(list->keys.size() - w.key);
        if (w.keyLength == 0) continue;  // punctuation alone is no word
        w.hash = hash;
        w.abbreviation = lastCode == kApostrophe;
        w.opens = list->words.size() == opening;
        const int32_t a = at(first), b = at(last);
        w.lo = textStart + std::min(a, b);
        w.hi = textStart + std::max(a, b) + 1;
        // Points stored just beyond the word's ends in stored order.
        while (w.lo > textStart && SearchFold(article[w.lo - 1]) == 0) --w.lo;
        while (w.hi < textStart + n && SearchFold(article[w.hi]) == 0) ++w.hi;
        list->words.push_back(w);
    }
}

inline bool SameWord(const WordList& a, const Word& x, const WordList& b, const Word& y) {
    return x.hash == y.hash && x.keyLength == y.keyLength &&
           std::memcmp(&a.keys[x.key], &b.keys[y.key], x.keyLength) == 0;
}

struct Paragraph {
    int32_t offset;
    int32_t end;
    int32_t firstWord;  // index of its first word in the chapter's list
};

}  // namespace

LinkResult BuildCommentaryLinks(const uint8_t* chapter, size_t chapterSize, const uint8_t* commentary,
                                size_t commentarySize, CommentaryLinks* out) {
    if (!out) return LinkResult::kDone;
    out->links.clear();
    if (!chapter || !commentary) return LinkResult::kDone;
    try {
        std::vector<Paragraph> paragraphs;
        WordList text;
        ForEachRecord(chapter, chapterSize, [&](const ArticleRecord& r) {
            if (IsRuleRecord(r.flags)) return;
            const int32_t index = int32_t(paragraphs.size());
            paragraphs.push_back(
                Paragraph{int32_t(r.offset), int32_t(r.offset + 2 + r.length), int32_t(text.words.size())});
            AddWords(r, index, chapter, &text);
        });
        if (paragraphs.empty()) return LinkResult::kDone;

        WordList quote;
        int32_t cursor = 0;  // the paragraph of the previous link
        ForEachRecord(commentary, commentarySize, [&](const ArticleRecord& r) {
            if (r.flags != kRecordQuotedLine) return;
            quote.words.clear();
            quote.keys.clear();
            AddWords(r, 0, commentary, &quote);
            int32_t needed = int32_t(quote.words.size());
            while (needed > 1 && quote.words[size_t(needed - 1)].abbreviation) --needed;

            int32_t best = 0, bestAt = -1;
            const int32_t count = int32_t(text.words.size());
            if (needed > 0) {
                const Word& lead = quote.words[0];
                for (int32_t j = paragraphs[size_t(cursor)].firstWord; j < count && best < needed; ++j) {
                    if (!SameWord(text, text.words[size_t(j)], quote, lead)) continue;
                    const int32_t record = text.words[size_t(j)].record;
                    int32_t k = 1;
                    while (k < needed && j + k < count && text.words[size_t(j + k)].record == record &&
                           SameWord(text, text.words[size_t(j + k)], quote, quote.words[size_t(k)]))
                        ++k;
                    const bool opens = text.words[size_t(j)].opens;
                    if (k < kLeastWords && !opens) continue;
                    if (k < kStrongWords && record > cursor + kWeakReach) continue;
                    if (k > best) best = k, bestAt = j;
                }
            }
            CommentaryLink link{};
            link.line = int32_t(r.offset);
            link.lineEnd = int32_t(r.offset + 2 + r.length);
            if (bestAt >= 0) {
                const Word& first = text.words[size_t(bestAt)];
                const Word& last = text.words[size_t(bestAt + best - 1)];
                cursor = first.record;
                link.markStart = std::min(first.lo, last.lo);
                link.markEnd = std::max(first.hi, last.hi);
                link.words = best;
            }
            link.paragraph = paragraphs[size_t(cursor)].offset;
            link.paragraphEnd = paragraphs[size_t(cursor)].end;
            out->links.push_back(link);
        });
    } catch (const std::bad_alloc&) {
        out->links.clear();
        return LinkResult::kNoMemory;
    }
    return LinkResult::kDone;
}

const CommentaryLink* FirstLinkAtOrBefore(const CommentaryLinks& links, int32_t chapterOffset) {
    const std::vector<CommentaryLink>& v = links.links;
    // The last link whose paragraph starts at or before the offset, then the
    // first of the links that share its paragraph.
    auto after = std::upper_bound(v.begin(), v.end(), chapterOffset,
                                  [](int32_t at, const CommentaryLink& l) { return at < l.paragraph; });
    if (after == v.begin()) return nullptr;
    const int32_t paragraph = (after - 1)->paragraph;
    auto first = std::lower_bound(v.begin(), after, paragraph,
                                  [](const CommentaryLink& l, int32_t p) { return l.paragraph < p; });
    return &*first;
}

const CommentaryLink* LinkOfQuotedLine(const CommentaryLinks& links, int32_t commentaryOffset) {
    const std::vector<CommentaryLink>& v = links.links;
    auto after = std::upper_bound(v.begin(), v.end(), commentaryOffset,
                                  [](int32_t at, const CommentaryLink& l) { return at < l.line; });
    if (after == v.begin()) return nullptr;
    const CommentaryLink& l = *(after - 1);
    return commentaryOffset <= l.lineEnd ? &l : nullptr;
}
