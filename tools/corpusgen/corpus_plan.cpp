/*
 * Generates a sample corpus of numbered articles and an index with fixed totals and extremes, and
 * writes it as text files. Work goes in stages: record counts per article are settled first, then
 * record lengths, and only then is text drawn to fit each length exactly. Odd articles hold a
 * chapter's paragraphs and the even article after each holds its commentary, which quotes words
 * kept from that chapter, so articles must be filled in ascending order. Sizes are met by
 * adjusting lengths, packed sizes by redrawing text and compressing it again.
 */
#include "tools/corpusgen/corpus_plan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tools/corpusgen/sample_text.h"
#include "tools/lib/corpus_model.h"
#include "tools/lib/hebrew_encoder.h"
#include "tools/lib/palmdoc.h"

namespace fs = std::filesystem;

namespace corpusgen {

namespace {

// Seeds the main generator and, xored with small constants, the lexicon, the article tuning and
// the index. Those have streams of their own, so extra trials in one do not shift the words drawn
// for later articles.
constexpr uint64_t kSeed = 0x4B656C7661720001ull;
constexpr int kArticles = 1050;
constexpr int kChapters = kArticles / 2;
constexpr int kTotalRecords = 51832;
constexpr int kBooks = 6;
constexpr int kParts = 63;
constexpr int kIndexTextCodes = 3054;  // 6,029 decoded bytes less the entry overheads

// The pinned articles of the shape.
constexpr int kFirstChapter = 1, kFirstCommentary = 2;
constexpr int kLargest = 608, kSmallest = 610, kMostRecords = 924;
// The two paragraph articles must stay odd and the comment and lemma articles even, since PinSizes
// looks inside them for a record of that kind and does nothing if it finds none.
constexpr int kShortParagraphArticle = 3, kLongParagraphArticle = 7;
constexpr int kShortCommentArticle = 4, kLongLemmaArticle = 6;
constexpr int kEmptyArticles[2] = {88, 460};
constexpr size_t kLargestPacked = 9112, kSmallestPacked = 27, kIndexPacked = 2623;

// The values index kFlags in PackedSize, kRanges in Check and kKeyword in Write, so a new kind or
// a changed order has to be carried into those three tables.
enum Kind { kHeading, kPara, kLemma, kComm, kSection, kEmpty };

struct Rec {
    explicit Rec(Kind k) : kind(k) {}
    Kind kind;
    // Counted in stored codes, not UTF-8 bytes. It is settled before the text exists, and
    // FillRecord aborts if the text comes out at another length.
    int len = 0;
    bool fixed = false;  // the length is part of the shape
    bool cc = false;     // carries one 0xCC byte
    int quotes = -1;     // a lemma: the chapter record whose words it starts with, or -1
    // Stays 0 when quotes is -1.
    int quotedWords = 0;
    std::u32string text;
    std::vector<uint8_t> codes;  // the text as stored
};

struct Shape {
    int paragraphs = 0;  // odd articles
    int pairs = 0;       // even articles: lemma + commentary
    int sections = 0;
    std::vector<int> emptiesAfter;  // commentary indexes followed by an empty record
    bool pinned = false;            // not touched when balancing the record count
    bool cc = false;
};

struct Article {
    int n = 0;
    std::vector<Rec> recs;
};

// Must agree with what BuildArticle emits, because BalanceRecords settles the corpus total from it
// before the records exist. Article 924 gives 1 + 5 + 2 * 123 = 252. BuildArticle limits sections
// to the number of pairs, so the two agree only while sections do not exceed pairs.
int Records(int n, const Shape& s) {
    if (n % 2) return 1 + s.paragraphs;
    return 1 + s.sections + 2 * s.pairs + static_cast<int>(s.emptiesAfter.size());
}

// Three bytes for the article and three for each record on top of its codes, so an empty record
// still costs 3. The smallest article is 3 + (20 + 3) + (0 + 3) = 29.
int Size(const Article& a) {
    int size = 3;
    for (const Rec& r : a.recs) size += r.len + 3;
    return size;
}

// Of 100 draws about 65 give 80 to 320 codes, 28 give 320 to 800 and 7 give 800 to 1800, so no
// drawn length reaches the pinned 2360.
int MainLength(Rng& rng) {
    const int x = rng.Range(0, 99);
    if (x < 65) return rng.Range(80, 320);
    if (x < 93) return rng.Range(320, 800);
    return rng.Range(800, 1800);
}

// Starts at 15, the same floor MinLength sets for a comment, so the 3-code extreme comes from
// PinSizes alone.
int CommentLength(Rng& rng) {
    const int x = rng.Range(0, 99);
    if (x < 55) return rng.Range(15, 90);
    if (x < 88) return rng.Range(90, 250);
    return rng.Range(250, 900);
}

int LemmaLength(Rng& rng) {
    return rng.Range(0, 99) < 90 ? rng.Range(4, 30) : rng.Range(30, 80);
}

// Lengths a record of this kind may be stretched or shrunk to.
int MinLength(Kind k) {
    // The floors here and the ceilings in MaxLength stay within the extremes that PinSizes sets
    // (68 and 2360 for a paragraph, 3 and 3534 for a comment), so stretching cannot outdo them.
    return k == kPara ? 68 : 15;
}
int MaxLength(Kind k) {
    return k == kPara ? 2000 : 1200;
}

// Only free paragraphs and comments absorb a size difference. A heading must keep a length its
// prefix allows, and fixed lengths belong to the shape.
bool Flexible(const Rec& r) {
    return !r.fixed && (r.kind == kPara || r.kind == kComm);
}

// Spreads the difference to `target` over the flexible records.
bool FitSize(Article* a, int target) {
    // Each round offers the flexible records an equal share of at least one code. With 250 codes
    // to add and 100 records, the first round adds 2 to each and the second adds 1 to the first
    // 50. What the clamp refuses stays in diff for the next round.
    for (int round = 0; round < 100000; ++round) {
        int diff = target - Size(*a);
        if (diff == 0) return true;
        bool moved = false;
        int flexible = 0;
        for (const Rec& r : a->recs) flexible += Flexible(r) ? 1 : 0;
        if (!flexible) return false;
        const int step = std::max(1, std::abs(diff) / flexible);
        for (Rec& r : a->recs) {
            if (!Flexible(r) || diff == 0) continue;
            const int want = diff > 0 ? std::min(step, diff) : -std::min(step, -diff);
            const int len = std::clamp(r.len + want, MinLength(r.kind), MaxLength(r.kind));
            if (len != r.len) moved = true;
            diff -= len - r.len;
            r.len = len;
        }
        // The flexible records all sit at their limits, so the target is out of reach and further
        // rounds would change nothing.
        if (!moved) return false;
    }
    return false;
}

// Shrinks the longest flexible records until the article fits under cap.
void CapSize(Article* a, int cap) {
    while (Size(*a) > cap) {
        Rec* longest = nullptr;
        for (Rec& r : a->recs)
            if (Flexible(r) && r.len > MinLength(r.kind) && (!longest || r.len > longest->len)) longest = &r;
        // Nothing is left to shrink, so the article stays above the cap and Check decides whether
        // its size is still acceptable.
        if (!longest) return;
        // Takes off a fifth at a time, so the loss is shared among the long records instead of
        // falling on one: 1800 goes to 1440, then to 1152 if it is still the longest.
        longest->len = std::max(MinLength(longest->kind), longest->len * 4 / 5);
    }
}

// Index shape: parts per book and chapters per part.
struct IndexShape {
    // Sums to 63 and has to equal kParts, because FillIndex runs one part counter through the
    // books and uses it to index chaptersPerPart.
    int partsPerBook[kBooks] = {10, 11, 10, 11, 10, 11};
    std::vector<int> chaptersPerPart;
    std::vector<int> localNumber;  // chapter (0-based) -> its number inside its part
};

IndexShape PlanIndexShape(Rng& rng) {
    IndexShape s;
    s.chaptersPerPart.assign(kParts, 0);
    int total = 0;
    for (int& c : s.chaptersPerPart) total += (c = rng.Range(4, 13));
    // Moves a random part by one chapter at a time until the sum is 525. The limits of 4 and 13
    // allow 252 to 819 chapters over 63 parts, so the total can be reached.
    while (total != kChapters) {
        int& c = s.chaptersPerPart[rng.Range(0, kParts - 1)];
        if (total < kChapters && c < 13)
            ++c, ++total;
        else if (total > kChapters && c > 4)
            --c, --total;
    }
    // Numbers restart at 1 in each part: after a first part of 5 chapters, the sixth chapter has
    // number 1.
    for (int c : s.chaptersPerPart)
        for (int m = 1; m <= c; ++m) s.localNumber.push_back(m);
    return s;
}

const std::u32string kChapterWord = U"\u05E4\u05BC\u05B6\u05E8\u05B6\u05E7";  // perek
const std::u32string kCommentaryWords =
    U"\u05E4\u05BC\u05B5\u05E8\u05D5\u05BC\u05E9\u05C1 "
    U"\u05DC\u05B0\u05E4\u05B6\u05E8\u05B6\u05E7";                                  // perush leferek
const std::u32string kSectionWords[2] = {U"\u05D3\u05BC\u05B4\u05D9\u05DF",         // din
                                         U"\u05DB\u05BC\u05B0\u05DC\u05B8\u05DC"};  // kelal
const std::u32string kAbbreviations[] = {
    U"\u05D5\u05DB\u05D5'", U"\u05E2\"\u05E9",       U"\u05E8\"\u05DC",       U"\u05E9\"\u05DE",
    U"\u05E2\u05D9'",       U"\u05E4\u05D9'",        U"\u05D5\u05D6\"\u05DC", U"\u05DB\u05E0\"\u05DC",
    U"\u05D3\"\u05D4",      U"\u05D0\"\u05DB",       U"\u05E1\"\u05DC",       U"\u05DE\"\u05DE",
    U"\u05E7\"\u05D5",      U"\u05D4\u05E0\"\u05DC", U"\u05E6\"\u05E2",       U"\u05D8\"\u05D6"};
constexpr char32_t kPassThrough = 0x00CC;

std::u32string HeadingPrefix(int n, const IndexShape& index) {
    // A chapter and its commentary share one number: articles 1 and 2 both give index 0, articles
    // 3 and 4 both give 1.
    const int local = index.localNumber[(n - 1) / 2];
    return (n % 2 ? kChapterWord : kCommentaryWords) + U" " + HebrewNumeral(local, true);
}

// A heading length for this prefix: within 9..22, and either the prefix
// alone or the prefix, a space and a filler of at least two codes.
int HeadingLength(Rng& rng, int base) {
    int len = rng.Range(std::max(9, base), 22);
    // One code over the prefix would be a bare space and two would leave a one-code filler, so
    // both lengths are moved. With a 10-code prefix 11 and 12 fall back to 10; with an 8-code
    // prefix 9 and 10 become 11, since 8 alone is under the minimum.
    if (len == base + 1 || len == base + 2) len = base >= 9 ? base : base + 3;
    return len;
}

size_t PackedSize(const Article& a);

// Call Plan, Fill, Check and Write in that order. Plan and Fill append to member lists, so one
// instance serves for one corpus.
class Planner {
public:
    Planner() : rng_(kSeed), lexicon_(kSeed ^ 0x5A5A), index_(PlanIndexShape(rng_)) {}

    // The record counts are balanced while they are still plain numbers in the shapes; the sizes
    // come last because they adjust lengths that BuildArticle has drawn.
    void Plan() {
        PlanShapes();
        BalanceRecords();
        for (int n = 1; n <= kArticles; ++n) articles_.push_back(BuildArticle(n));
        PinSizes();
    }

    void Fill() {
        for (Article& a : articles_) FillArticle(&a);
        FillIndex();
    }

    bool Check(std::string* error) const;
    bool Write(const std::string& outDir, Stats* stats, std::string* error);

private:
    void PlanShapes();
    void BalanceRecords();
    Article BuildArticle(int n);
    void PinSizes();
    void FillArticle(Article* a);
    void FillRecord(Article* a, size_t i, Rng& rng);
    void TuneArticle(Article* a, size_t target);
    void FillIndex();
    size_t IndexPacked() const;
    Word MainWord(Rng& rng);
    Word CommentWord(Rng& rng);

    // Must be declared before index_: members are initialised in declaration order, and
    // PlanIndexShape draws from this generator in the constructor.
    Rng rng_;
    int mainSkew_ = 2200;
    int commentSkew_ = 2000;
    Lexicon lexicon_;
    IndexShape index_;
    // Has one extra element so that article n is at index n and 0 stays unused, whereas articles_
    // holds article n at n - 1.
    std::vector<Shape> shapes_{kArticles + 1};
    std::vector<Article> articles_;
    std::vector<std::vector<std::u32string>> chapterWords_;  // words of the last chapter's paragraphs

    struct IndexLine {
        int kind;  // 0 book, 1 part, 2 chapter
        int article;
        std::u32string text;
    };
    std::vector<IndexLine> indexLines_;
};

void Planner::PlanShapes() {
    for (int n = 1; n <= kArticles; ++n) {
        Shape& s = shapes_[n];
        if (n % 2) {
            s.paragraphs = rng_.Range(4, 24);
        } else {
            s.pairs = rng_.Range(15, 65);
            s.sections = rng_.Range(0, 5);
        }
    }
    // BalanceRecords skips pinned shapes, so the counts set here hold, and PinSizes can rely on
    // finding, say, a third paragraph in article 3.
    auto pin = [this](int n) -> Shape& {
        shapes_[n].pinned = true;
        return shapes_[n];
    };
    pin(kFirstChapter).paragraphs = 6;
    Shape& c2 = pin(kFirstCommentary);
    c2.pairs = 14;
    c2.sections = 2;
    Shape& big = pin(kLargest);
    big.pairs = 40;
    big.sections = 4;
    Shape& small = pin(kSmallest);
    small.pairs = 0;
    small.sections = 0;
    // No pair has index -1. The entry is there so that Records counts the one empty record
    // BuildArticle gives this article.
    small.emptiesAfter = {-1};
    Shape& most = pin(kMostRecords);
    most.pairs = 123;
    most.sections = 5;
    pin(kShortParagraphArticle);
    pin(kLongParagraphArticle);
    pin(kShortCommentArticle);
    pin(kLongLemmaArticle);
    shapes_[kEmptyArticles[0]].emptiesAfter = {2};
    shapes_[kEmptyArticles[1]].emptiesAfter = {9};
    pin(kEmptyArticles[0]).pairs = 20;
    pin(kEmptyArticles[1]).pairs = 30;
    // Twenty-three chapters carry one pass-through byte each.
    for (int i = 0; i < 23; ++i) {
        // Runs from 13 to 981 in steps of 44 and stays odd, so only chapters are chosen, and none
        // of the pinned ones.
        Shape& s = shapes_[13 + 44 * i];
        s.cc = true;
        s.paragraphs = std::max(s.paragraphs, 3);
    }
}

void Planner::BalanceRecords() {
    int total = 0;
    for (int n = 1; n <= kArticles; ++n) total += Records(n, shapes_[n]);
    // Each pass moves one random article a step towards the total, which spreads the correction
    // over the corpus. A pair counts as two records, so in even articles a section line settles a
    // difference of exactly one.
    while (total != kTotalRecords) {
        const int n = rng_.Range(1, kArticles);
        Shape& s = shapes_[n];
        if (s.pinned) continue;
        const int diff = kTotalRecords - total;
        if (n % 2) {
            // The pass-through byte goes into the second paragraph, so a chapter that carries it
            // must not be cut down to one.
            const int minimum = s.cc ? 3 : 1;
            if (diff > 0 && s.paragraphs < 60)
                ++s.paragraphs, ++total;
            else if (diff < 0 && s.paragraphs > minimum)
                --s.paragraphs, --total;
        } else if (diff >= 2 && Records(n, s) + 2 <= 200) {
            // The limit of 200 keeps balanced articles below article 924, which remains the one
            // with the most records.
            ++s.pairs, total += 2;
        } else if (diff <= -2 && s.pairs > 8) {
            --s.pairs, total -= 2;
        } else if (diff == 1 && s.sections < 9) {
            ++s.sections, ++total;
        } else if (diff == -1 && s.sections > 0) {
            --s.sections, --total;
        }
    }
}

Article Planner::BuildArticle(int n) {
    const Shape& s = shapes_[n];
    Article a;
    a.n = n;
    Rec heading(kHeading);
    heading.len = HeadingLength(rng_, CodeLength(HeadingPrefix(n, index_)));
    a.recs.push_back(heading);
    if (n % 2) {
        for (int j = 0; j < s.paragraphs; ++j) {
            Rec r(kPara);
            r.len = MainLength(rng_);
            if (s.cc && j == 1) {
                r.cc = true;
                r.len = std::max(r.len, 100);
            }
            a.recs.push_back(r);
        }
        return a;
    }
    if (n == kSmallest) {
        a.recs[0].len = 20;
        a.recs[0].fixed = true;
        a.recs.push_back(Rec(kEmpty));
        return a;
    }
    const int sections = std::min(s.sections, s.pairs);
    int pair = 0;
    // Without sections the loop still runs once and takes all the pairs.
    for (int sec = 0; sec < std::max(1, sections); ++sec) {
        if (sections > 0) {
            Rec h(kSection);
            h.text = kSectionWords[rng_.Range(0, 1)] + U" " + HebrewNumeral(sec + 1, false);
            h.len = CodeLength(h.text);
            h.fixed = true;
            a.recs.push_back(h);
        }
        // Rounding down shares the pairs out evenly: 123 pairs over 5 sections end at 24, 49, 73,
        // 98 and 123, so the last section always closes on the last pair.
        const int end = sections > 0 ? s.pairs * (sec + 1) / sections : s.pairs;
        for (; pair < end; ++pair) {
            Rec lemma(kLemma);
            // Short records keep the article with 123 pairs small: the pairs take at most 123 *
            // (12 + 3 + 40 + 3) = 7134 bytes, well under the cap in PinSizes.
            lemma.len = n == kMostRecords ? rng_.Range(4, 12) : LemmaLength(rng_);
            Rec comm(kComm);
            comm.len = n == kMostRecords ? rng_.Range(15, 40) : CommentLength(rng_);
            a.recs.push_back(lemma);
            a.recs.push_back(comm);
            if (std::find(s.emptiesAfter.begin(), s.emptiesAfter.end(), pair) != s.emptiesAfter.end())
                a.recs.push_back(Rec(kEmpty));
        }
    }
    return a;
}

void Planner::PinSizes() {
    // nth counts from 0 among records of the given kind, as the decrement runs only when the kind
    // matches. Marking the length fixed keeps the capping and fitting below from changing it.
    auto fix = [](Article& a, Kind kind, int nth, int len) {
        for (Rec& r : a.recs) {
            if (r.kind == kind && nth-- == 0) {
                r.len = len;
                r.fixed = true;
                return;
            }
        }
    };
    // The extremes of every record kind.
    fix(articles_[kShortParagraphArticle - 1], kPara, 2, 68);
    fix(articles_[kLongParagraphArticle - 1], kPara, 1, 2360);
    fix(articles_[kShortCommentArticle - 1], kLemma, 0, 2);
    fix(articles_[kShortCommentArticle - 1], kComm, 0, 3);
    fix(articles_[kLongLemmaArticle - 1], kLemma, 3, 262);
    fix(articles_[kLargest - 1], kComm, 17, 3534);
    // Heading extremes: a 22-code heading, and a 9-code one (which needs a
    // prefix of exactly 9 codes, a numeral of three).
    articles_[10].recs[0].len = 22;
    // The search starts beyond the pinned chapters and article 11, whose heading has just been set
    // to 22.
    for (int n = 21; n <= kArticles; n += 2) {
        if (CodeLength(HeadingPrefix(n, index_)) == 9) {
            articles_[n - 1].recs[0].len = 9;
            break;
        }
    }
    // Comes after the single records are pinned and before the exact fits. The cap lies under
    // 15447, so article 608 remains the largest; it is skipped because its own target is above the
    // cap.
    for (Article& a : articles_) {
        const int cap = 14000;
        if (a.n != kLargest && a.n != kSmallest) CapSize(&a, cap);
    }
    // The results are not looked at here. A target that could not be met shows up in Check, which
    // compares the same three sizes.
    FitSize(&articles_[kFirstChapter - 1], 2282);
    FitSize(&articles_[kFirstCommentary - 1], 4083);
    FitSize(&articles_[kLargest - 1], 15447);
}

Word Planner::MainWord(Rng& rng) {
    Word w = lexicon_.Pick(rng, mainSkew_);
    // Of 100 words about 6 get a comma, 3 a period and 1 a semicolon or question mark. Each mark
    // adds one code, so length has to rise together with the text.
    const int x = rng.Range(0, 99);
    if (x < 6)
        w.text += U",", ++w.length;
    else if (x < 9)
        w.text += U".", ++w.length;
    else if (x < 10)
        w.text += rng.Chance(0.5) ? U";" : U"?", ++w.length;
    return w;
}

Word Planner::CommentWord(Rng& rng) {
    const int x = rng.Range(0, 99);
    if (x < 6) {
        const std::u32string& a = kAbbreviations[rng.Range(0, 15)];
        return Word{a, static_cast<int>(a.size())};  // plain letters and marks, one code each
    }
    Word w = lexicon_.Pick(rng, commentSkew_);
    if (x < 8) return Word{U"(" + w.text + U")", w.length + 2};
    if (x == 8) return Word{U"[" + w.text + U"]", w.length + 2};
    // When no dash is returned, the value 9 goes on to the comma case below, which so covers 9 to
    // 13.
    if (x == 9 && rng.Chance(0.3)) return Word{U"-", 1};
    if (x < 14)
        w.text += U",", ++w.length;
    else if (x < 17)
        w.text += U".", ++w.length;
    return w;
}

void Planner::FillArticle(Article* a) {
    // An even article leaves the list alone, so its lemmas find the words of the chapter just
    // before it.
    if (a->n % 2) chapterWords_.clear();
    for (size_t i = 0; i < a->recs.size(); ++i) FillRecord(a, i, rng_);
    if (a->n == kLargest) TuneArticle(a, kLargestPacked);
    if (a->n == kSmallest) {
        // Only the heading's filler word can move its packed size.
        Rng rng(kSeed ^ 0x610);
        // The heading can be refilled repeatedly because it leaves chapterWords_ untouched. If
        // 1000 trials miss the target, a note is printed and the corpus is still written.
        for (int trial = 0; trial < 1000 && PackedSize(*a) != kSmallestPacked; ++trial) FillRecord(a, 0, rng);
        if (PackedSize(*a) != kSmallestPacked)
            std::fprintf(stderr, "kelvar-corpusgen: note: article %d packs to %zu bytes, aimed at %zu\n",
                         a->n, PackedSize(*a), kSmallestPacked);
    }
}

// Draws text of exactly the planned length for record i. It depends on earlier calls: paragraphs
// append their words to chapterWords_, and lemmas read from it.
void Planner::FillRecord(Article* a, size_t i, Rng& rng) {
    auto mainSource = [this](Rng& r) { return MainWord(r); };
    auto commentSource = [this](Rng& r) { return CommentWord(r); };
    Rec& r = a->recs[i];
    switch (r.kind) {
        case kHeading: {
            const std::u32string prefix = HeadingPrefix(a->n, index_);
            const int extra = r.len - CodeLength(prefix);
            r.text = prefix;
            // extra includes the joining space, so the filler gets one code less. With extra at 0
            // the heading is the prefix alone.
            if (extra >= 2) r.text += U" " + lexicon_.Exact(rng, extra - 1);
            break;
        }
        case kPara: {
            // The number follows from how many paragraphs were filled since the chapter began.
            // Filling one twice would add a second word list and shift later labels, so tuning
            // redraws only lemmas, comments and the heading.
            const int number = static_cast<int>(chapterWords_.size()) + 1;
            const std::u32string label = HebrewNumeral(number, true);
            // Takes off the label, the space after it and two codes for the pass-through mark with
            // its space. A 100-code record with a 3-code label has a body of 96 codes, or 94 with
            // the mark.
            const int body = r.len - CodeLength(label) - 1 - (r.cc ? 2 : 0);
            std::u32string text = ExactText(rng, lexicon_, body, mainSource, U":");
            if (r.cc) {
                const size_t sp = text.find(U' ');
                // Inserted before the first space, so the mark stands alone between the first two
                // words.
                text.insert(sp, std::u32string(U" ") + kPassThrough);
            }
            // Keep the words for the commentary's lemmas.
            std::vector<std::u32string> words;
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find(U' ', start);
                if (end == std::u32string::npos) end = text.size();
                std::u32string w = text.substr(start, end - start);
                while (!w.empty() && (w.back() == U',' || w.back() == U'.' || w.back() == U':')) w.pop_back();
                // The mark is left out, so lemmas cannot quote it.
                if (!w.empty() && w[0] != kPassThrough) words.push_back(w);
                start = end + 1;
            }
            chapterWords_.push_back(words);
            r.text = label + U" " + text;
            break;
        }
        case kLemma: {
            // A lemma longer than a word or two quotes the start of a chapter paragraph.
            int lemma = 0, pairs = 0;
            for (size_t k = 0; k < a->recs.size(); ++k) {
                if (a->recs[k].kind != kLemma) continue;
                if (k < i) ++lemma;
                ++pairs;
            }
            std::vector<std::u32string> quote;
            size_t quoted = 0;
            if (!chapterWords_.empty()) {
                // Maps lemmas onto paragraphs in order. The lemma with index 3 of 14, in a
                // commentary on 6 paragraphs, gets 3 * 6 / 14 = 1, the second paragraph.
                const size_t p = static_cast<size_t>(lemma) * chapterWords_.size() / std::max(1, pairs);
                quoted = std::min(p, chapterWords_.size() - 1);
                quote = chapterWords_[quoted];
            }
            size_t next = 0;
            auto quoteSource = [&](Rng& rr) {
                // When the paragraph's words run out, lexicon words take over and next stops
                // rising, so it counts only words from the quote.
                if (next < quote.size()) {
                    const std::u32string& w = quote[next++];
                    return Word{w, CodeLength(w)};
                }
                return lexicon_.Pick(rr, mainSkew_);
            };
            // At 12 codes or fewer quoteSource is not called, so next stays 0 and the lemma is
            // recorded as quoting nothing.
            r.text =
                r.len <= 12 ? lexicon_.Exact(rng, r.len) : ExactText(rng, lexicon_, r.len, quoteSource, U"");
            // The chapter's records are its heading and then its paragraphs.
            r.quotes = next > 0 ? static_cast<int>(quoted) + 1 : -1;
            r.quotedWords = static_cast<int>(next);
            break;
        }
        case kComm:
            r.text = r.len <= 3 ? lexicon_.Exact(rng, r.len - 1) + U"."
                                : ExactText(rng, lexicon_, r.len, commentSource, U".");
            break;
        // A section's text was set by BuildArticle and an empty record has none. Both still pass
        // through the encoding below, which fills codes.
        case kSection:
        case kEmpty:
            break;
    }
    // Every text goes out in the form the packer reads back unchanged.
    std::vector<uint8_t>& codes = r.codes;
    kelvar_tools::EncodeDisplayOrder(r.text, &codes, nullptr);
    r.text = kelvar_tools::DecodeDisplayOrder(codes.data(), codes.size());
    // Size and Check work from len alone, so a text of another length would falsify them
    // unnoticed; the run stops here instead.
    if (static_cast<int>(codes.size()) != r.len) {
        std::fprintf(stderr,
                     "kelvar-corpusgen: internal error: article %d record %zu has %zu codes, planned %d\n",
                     a->n, i, codes.size(), r.len);
        std::abort();
    }
}

// Builds the article's bytes in memory and compresses them. It reads codes, not text, so the
// records must have been filled first.
size_t PackedSize(const Article& a) {
    std::vector<kelvar_tools::SourceRecord> recs;
    for (const Rec& r : a.recs) {
        static const uint8_t kFlags[] = {kelvar_tools::kFlagsHeading, kelvar_tools::kFlagsParagraph,
                                         kelvar_tools::kFlagsLemma,   kelvar_tools::kFlagsParagraph,
                                         kelvar_tools::kFlagsSection, kelvar_tools::kFlagsEmpty};
        kelvar_tools::SourceRecord s;
        s.flags = kFlags[r.kind];
        s.second = r.kind == kPara ? kelvar_tools::kSecondLabelled : 0;
        s.text = r.codes;
        recs.push_back(std::move(s));
    }
    const std::vector<uint8_t> bytes = kelvar_tools::ArticleBytes(recs);
    return kelvar_tools::PalmDocCompress(bytes.data(), bytes.size()).size();
}

// Steers an article's packed size to `target` by the skew of its word choice
// (repetitive text packs smaller), then by redrawing single records.
void Planner::TuneArticle(Article* a, size_t target) {
    // FillRecord takes the skews from the members, so the search changes them in place and must
    // restore them for the articles still to be filled.
    const int savedMain = mainSkew_, savedComment = commentSkew_;
    std::vector<size_t> flexible;
    for (size_t i = 0; i < a->recs.size(); ++i)
        if (a->recs[i].kind == kComm || a->recs[i].kind == kLemma) flexible.push_back(i);
    auto refill = [&](int skew, uint64_t seed) {
        mainSkew_ = commentSkew_ = skew;
        Rng rng(seed);
        for (size_t i : flexible) FillRecord(a, i, rng);
        return PackedSize(*a);
    };
    int lo = 1000, hi = 12000;
    uint64_t seed = kSeed ^ 0x7475;
    // Bisects on the skew: a packed size above the target raises lo, one below it lowers hi, and
    // 6500 is tried first. Reusing one seed means only the skew differs between steps. Fourteen
    // halvings bring the span of 11000 down to about one.
    for (int step = 0; step < 14; ++step) {
        const int mid = (lo + hi) / 2;
        const size_t c = refill(mid, seed);
        if (c == target) break;
        (c > target ? lo : hi) = mid;
    }
    // Refills once more so that the records hold the text being measured. After an early break the
    // bounds are unchanged, so the same skew and seed give the hit again.
    size_t best = refill((lo + hi) / 2, seed);
    const int skew = (lo + hi) / 2;
    Rng pick(seed + 1);
    for (int trial = 0; trial < 3000 && best != target; ++trial) {
        const size_t i = flexible[static_cast<size_t>(pick.Range(0, static_cast<int>(flexible.size()) - 1))];
        const std::u32string old = a->recs[i].text;
        const std::vector<uint8_t> oldCodes = a->recs[i].codes;
        // Varies the skew by up to a fifth either way, so a single redraw can move the size up or
        // down.
        mainSkew_ = commentSkew_ = skew * pick.Range(800, 1200) / 1000;
        Rng rng(pick.Next());
        FillRecord(a, i, rng);
        const size_t c = PackedSize(*a);
        const auto off = [target](size_t v) { return v > target ? v - target : target - v; };
        // Only a strictly nearer size is accepted, so best cannot get worse, and the trial limit
        // ends a search that never hits the target.
        if (off(c) < off(best)) {
            best = c;
        } else {
            a->recs[i].text = old;
            a->recs[i].codes = oldCodes;
        }
    }
    if (best != target)
        std::fprintf(stderr, "kelvar-corpusgen: note: article %d packs to %zu bytes, aimed at %zu\n", a->n,
                     best, target);
    mainSkew_ = savedMain;
    commentSkew_ = savedComment;
}

void Planner::FillIndex() {
    static const std::u32string kBookNames[kBooks] = {
        U"\u05E8\u05D0\u05E9\u05D5\u05DF", U"\u05E9\u05E0\u05D9",
        U"\u05E9\u05DC\u05D9\u05E9\u05D9", U"\u05E8\u05D1\u05D9\u05E2\u05D9",
        U"\u05D7\u05DE\u05D9\u05E9\u05D9", U"\u05E9\u05D9\u05E9\u05D9"};
    const std::u32string book = U"\u05E1\u05E4\u05E8 ";                                    // sefer
    const std::u32string partWords[2] = {U"\u05E9\u05E2\u05E8 ", U"\u05D7\u05DC\u05E7 "};  // shaar, helek
    const std::u32string chapterWords[2] = {U"\u05E4\u05E8\u05E7 ",
                                            U"\u05E1\u05D9\u05DE\u05DF "};  // perek, siman
    // Both counters run on through the books, while p and c restart and give the numbers in the
    // names.
    int part = 0, chapter = 0;
    for (int b = 0; b < kBooks; ++b) {
        indexLines_.push_back({0, 0, book + kBookNames[b]});
        for (int p = 0; p < index_.partsPerBook[b]; ++p, ++part) {
            indexLines_.push_back({1, 0, partWords[b % 2] + HebrewNumeral(p + 1, false)});
            // The line refers to the chapter's odd article: chapter 0 gives article 1, chapter 524
            // gives 1049.
            for (int c = 0; c < index_.chaptersPerPart[part]; ++c, ++chapter)
                indexLines_.push_back({2, 2 * chapter + 1, chapterWords[0] + HebrewNumeral(c + 1, false)});
        }
    }
    // Reach the planned total by naming some chapters "siman" instead.
    int total = 0;
    for (const IndexLine& l : indexLines_) total += CodeLength(l.text);
    // Each swap puts a four-letter word in place of a three-letter one and so adds one code.
    // Stepping by 7 scatters the swaps; if the lines run out first, the total stays short and a
    // note is printed.
    for (size_t i = 0; total < kIndexTextCodes && i < indexLines_.size(); i += 7) {
        IndexLine& l = indexLines_[i];
        if (l.kind != 2) continue;
        l.text = chapterWords[1] + l.text.substr(chapterWords[0].size());
        ++total;
    }
    if (total != kIndexTextCodes)
        std::fprintf(stderr, "kelvar-corpusgen: note: index text is %d codes, planned %d\n", total,
                     kIndexTextCodes);

    // Steer the packed size: numbered names pack well, so some chapters get
    // a topic name of the same length instead.
    std::vector<std::vector<std::u32string>> plain(10);
    for (const Word& w : lexicon_.words()) {
        const std::u32string p = kelvar_tools::StripPoints(w.text);
        // Words are grouped by letter count without points. Groups 0 and 1 stay empty.
        if (p.size() >= 2 && p.size() <= 9) plain[p.size()].push_back(p);
    }
    Rng rng(kSeed ^ 0x696E);
    auto topic = [&](int len) {
        if (len >= 5 && rng.Chance(0.6)) {
            // Both words get at least two letters: for len 7 the first has 2 to 4 and the second 4
            // to 2, with the space making up 7. Each length drawn needs a word in plain, since
            // size - 1 is the upper end of the next draw.
            const int a = rng.Range(2, len - 3);
            const auto& x = plain[a];
            const auto& y = plain[len - a - 1];
            // Drawn one at a time: operand order is unspecified.
            const std::u32string first = x[rng.Range(0, static_cast<int>(x.size()) - 1)];
            return first + U" " + y[rng.Range(0, static_cast<int>(y.size()) - 1)];
        }
        const auto& x = plain[len];
        return x[rng.Range(0, static_cast<int>(x.size()) - 1)];
    };
    const auto off = [](size_t v) { return v > kIndexPacked ? v - kIndexPacked : kIndexPacked - v; };
    size_t packed = IndexPacked();
    for (int trial = 0; trial < 20000 && packed != kIndexPacked; ++trial) {
        IndexLine& l =
            indexLines_[static_cast<size_t>(rng.Range(0, static_cast<int>(indexLines_.size()) - 1))];
        if (l.kind != 2) continue;
        const std::u32string old = l.text;
        // The new name has as many letters as the old one, so the code total reached above holds
        // while the packed size moves. This has to follow the renaming step, which relies on names
        // still starting with the chapter word.
        l.text = topic(static_cast<int>(old.size()));
        const size_t c = IndexPacked();
        if (off(c) < off(packed))
            packed = c;
        else
            l.text = old;
    }
    if (packed != kIndexPacked)
        std::fprintf(stderr, "kelvar-corpusgen: note: the index packs to %zu bytes, aimed at %zu\n", packed,
                     kIndexPacked);
}

size_t Planner::IndexPacked() const {
    std::vector<kelvar_tools::SourceIndexEntry> entries;
    int serial = kelvar_tools::kFirstGroupSerial;
    for (const IndexLine& l : indexLines_) {
        kelvar_tools::SourceIndexEntry e;
        // A chapter's id holds its article number, at most 1049 and so clear of the 0x4000 bit.
        // Books and parts share one serial that counts down in line order.
        e.id = static_cast<uint16_t>(l.kind == 2 ? 0x4000 | l.article : 0x8000 | serial--);
        e.flags = l.kind == 0   ? kelvar_tools::kIndexFlagsBook
                  : l.kind == 1 ? kelvar_tools::kIndexFlagsPart
                                : kelvar_tools::kIndexFlagsChapter;
        e.indent = static_cast<uint8_t>(l.kind + 1);
        kelvar_tools::EncodeDisplayOrder(l.text, &e.text, nullptr);
        entries.push_back(std::move(e));
    }
    const std::vector<uint8_t> bytes = kelvar_tools::IndexBytes(entries);
    return kelvar_tools::PalmDocCompress(bytes.data(), bytes.size()).size();
}

// The plan is checked before anything is written, so that a change to the
// generator cannot quietly give a corpus of another shape.
bool Planner::Check(std::string* error) const {
    auto fail = [error](int n, const std::string& why) {
        *error = "internal error: article " + std::to_string(n) + ": " + why;
        return false;
    };
    struct Range {
        int lo, hi;
    };
    // For headings, paragraphs, lemmas and comments the bounds are the extremes PinSizes sets, so
    // a record beyond them would change the shape.
    const Range kRanges[] = {{9, 22}, {68, 2360}, {2, 262}, {3, 3534}, {6, 7}, {0, 0}};
    int records = 0;
    for (const Article& a : articles_) {
        records += static_cast<int>(a.recs.size());
        if (a.recs.size() < 2 || a.recs.size() > 252) return fail(a.n, "record count out of range");
        for (const Rec& r : a.recs) {
            if (r.len < kRanges[r.kind].lo || r.len > kRanges[r.kind].hi)
                return fail(a.n, "record length out of range");
            // Apart from headings, paragraphs may stand only in odd articles and the other kinds
            // only in even ones.
            if (r.kind != kHeading && (r.kind == kPara) != (a.n % 2 == 1))
                return fail(a.n, "record kind in the wrong article");
        }
        const int size = Size(a);
        int pinned = 0;
        if (a.n == kFirstChapter) pinned = 2282;
        if (a.n == kFirstCommentary) pinned = 4083;
        if (a.n == kLargest) pinned = 15447;
        if (a.n == kSmallest) pinned = 29;
        // A pinned value of 0 means none is set. Such articles must lie strictly between the two
        // extremes, which leaves 610 the only smallest and 608 the only largest.
        if (pinned ? size != pinned : (size <= 29 || size >= 15447))
            return fail(a.n, "size " + std::to_string(size));
    }
    // Article 0 in the message stands for the corpus as a whole.
    if (records != kTotalRecords) return fail(0, "records in all: " + std::to_string(records));
    // Packed sizes and the index's code total are not judged here; a miss there only prints a note
    // during Fill.
    return true;
}

std::string Utf8(const std::u32string& s) {
    return kelvar_tools::ToUtf8(s);
}

bool Planner::Write(const std::string& outDir, Stats* stats, std::string* error) {
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        *error = outDir + ": cannot create: " + ec.message();
        return false;
    }
    // Clears out .txt files lying directly in outDir, whoever put them there, so that files of an
    // earlier run do not mix with the new ones. Subdirectories are not searched.
    for (const fs::directory_entry& e : fs::directory_iterator(outDir, ec))
        if (e.path().extension() == ".txt") fs::remove(e.path(), ec);
    static const char* kKeyword[] = {"heading", "para", "lemma", "comm", "section", "empty"};
    *stats = Stats{};
    for (int c = 0; c < kChapters; ++c) {
        char name[32];
        // A file is named after its chapter's article: 0001.txt holds articles 1 and 2, and
        // 1049.txt is the last.
        std::snprintf(name, sizeof name, "%04d.txt", 2 * c + 1);
        std::string out = "# Sample text: chapter " + std::to_string(c + 1) + " and its commentary.\n";
        for (int k = 0; k < 2; ++k) {
            const Article& a = articles_[2 * c + k];
            out += "\n@article " + std::to_string(a.n) + "\n";
            for (const Rec& r : a.recs) {
                out += kKeyword[r.kind];
                if (r.kind != kEmpty) out += " " + Utf8(r.text);
                out += "\n";
            }
            stats->articles++;
            stats->records += static_cast<int>(a.recs.size());
            stats->textBytes += static_cast<size_t>(Size(a));
        }
        // Binary mode keeps each line end a single byte on platforms that would translate it.
        std::ofstream f(fs::path(outDir) / name, std::ios::binary);
        f << out;
        if (!f) {
            *error = (fs::path(outDir) / name).string() + ": cannot write";
            return false;
        }
    }
    // Which paragraph each quoted line starts with, for the tests; the packer
    // reads only *.txt files.
    std::string quotes =
        "# Quoted lines of the sample text that start with the words of a chapter paragraph:\n"
        "# commentary article, its record, chapter record (0 = the heading), words quoted.\n";
    for (const Article& a : articles_) {
        for (size_t i = 0; i < a.recs.size(); ++i) {
            const Rec& r = a.recs[i];
            if (r.kind != kLemma || r.quotes < 0) continue;
            quotes += std::to_string(a.n) + "\t" + std::to_string(i) + "\t" + std::to_string(r.quotes) +
                      "\t" + std::to_string(r.quotedWords) + "\n";
        }
    }
    std::ofstream q(fs::path(outDir) / kQuotedLinesFile, std::ios::binary);
    q << quotes;
    if (!q) {
        *error = (fs::path(outDir) / kQuotedLinesFile).string() + ": cannot write";
        return false;
    }
    std::string index = "# Books, parts and chapters of the sample text.\n";
    static const char* kIndexKeyword[] = {"book", "part", "chapter"};
    size_t indexBytes = 5;
    for (const IndexLine& l : indexLines_) {
        index += kIndexKeyword[l.kind];
        if (l.kind == 2) index += " " + std::to_string(l.article);
        index += " " + Utf8(l.text) + "\n";
        // Five bytes for the index and five per entry on top of the codes. With 6 books, 63 parts
        // and 525 chapters there are 594 entries, so the planned text gives 5 + 594 * 5 + 3054 =
        // 6029.
        indexBytes += 5 + static_cast<size_t>(CodeLength(l.text));
    }
    stats->indexBytes = indexBytes;
    std::ofstream f(fs::path(outDir) / "index.txt", std::ios::binary);
    f << index;
    if (!f) {
        *error = (fs::path(outDir) / "index.txt").string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace

// Returns false with error set if the check fails, in which case outDir is not touched, or if
// writing fails, which can leave the directory partly written.
bool WriteSampleCorpus(const std::string& outDir, Stats* stats, std::string* error) {
    Planner planner;
    planner.Plan();
    planner.Fill();
    return planner.Check(error) && planner.Write(outDir, stats, error);
}

}  // namespace corpusgen
