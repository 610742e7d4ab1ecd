// Pseudo-text for the sample corpus: vocalised Hebrew-looking words from a
// seeded lexicon, Hebrew numerals, and phrases of an exact length in codes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corpusgen {

// splitmix64: the same numbers on every platform and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // lo..hi inclusive.
    int Range(int lo, int hi);
    double Unit();
    bool Chance(double p) { return Unit() < p; }

private:
    uint64_t state_;
};

// Number of internal codes the reading-order text encodes to.
int CodeLength(const std::u32string& text);

// Gematria numeral: "יא" style letters; with marks, a geresh after one letter
// or gershayim before the last ("א'", "י\"א").
std::u32string HebrewNumeral(int n, bool marks);

struct Word {
    std::u32string text;
    int length = 0;
};

class Lexicon {
public:
    explicit Lexicon(uint64_t seed);
    // Zipf-like choice: a few words very often, most rarely. skew is in
    // thousandths (1000 = every word alike); integer arithmetic only, so the
    // choice is the same on every platform.
    const Word& Pick(Rng& rng, int skew) const;
    // A phrase of exactly `length` codes (>= 1) of lexicon words.
    std::u32string Exact(Rng& rng, int length) const;
    const std::vector<Word>& words() const { return words_; }

private:
    std::vector<Word> words_;
    std::vector<std::vector<int>> byLength_;
};

// Supplies the next word (with any punctuation attached) and its length.
using WordSource = std::function<Word(Rng&)>;

// Words from `source` separated by single spaces, closed by `ending`, of
// exactly `length` codes.
std::u32string ExactText(Rng& rng, const Lexicon& lexicon, int length, const WordSource& source,
                         const std::u32string& ending);

}  // namespace corpusgen
