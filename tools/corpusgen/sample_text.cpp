/*
 * Generates pseudo-Hebrew text whose encoded size can be fixed in advance. One seeded generator
 * drives weighted picks that build syllables, then words, then a lexicon that is also indexed by
 * code length. ExactText takes words from the caller's source until about twenty codes are left
 * and has the lexicon fill the rest to the exact count. Lengths are in codes as the encoder yields
 * them, not in characters. Draws share one generator state, so adding, dropping or reordering a
 * draw changes the output after it.
 */
#include "tools/corpusgen/sample_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/lib/hebrew_encoder.h"

namespace corpusgen {

// The state steps by an odd constant, so it runs through all 2^64 values before repeating. The
// mixing steps below are each invertible, so distinct states give distinct results.
uint64_t Rng::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An empty or one-value range returns lo without a draw, leaving the generator where it was. The
// span hi - lo + 1 is computed in int and must fit there.
int Rng::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

// The top 53 bits over 2^53 fit a double exactly and give a value in [0, 1), so Chance(0) is never
// true and Chance(1) always is.
double Rng::Unit() {
    return static_cast<double>(Next() >> 11) / 9007199254740992.0;
}

// Aborts instead of reporting an error: the text comes from the generator itself, so a failure to
// encode is a bug in its tables, not bad input.
int CodeLength(const std::u32string& text) {
    static std::vector<uint8_t> codes;  // reused: this runs for every word
    kelvar_tools::EncodeError error;
    if (!kelvar_tools::EncodeReadingOrder(text, &codes, &error)) {
        std::fprintf(stderr, "kelvar-corpusgen: internal error: unencodable sample text (%s)\n",
                     error.message.c_str());
        std::abort();
    }
    return static_cast<int>(codes.size());
}

// Letters add up from the largest down, with 400 repeated as needed: 956 becomes 400, 400, 100,
// 50, 6. n must be positive, since the marks need at least one letter to attach to.
std::u32string HebrewNumeral(int n, bool marks) {
    static const char32_t kOnes[] = {0,      0x05D0, 0x05D1, 0x05D2, 0x05D3,
                                     0x05D4, 0x05D5, 0x05D6, 0x05D7, 0x05D8};
    static const char32_t kTens[] = {0,      0x05D9, 0x05DB, 0x05DC, 0x05DE,
                                     0x05E0, 0x05E1, 0x05E2, 0x05E4, 0x05E6};
    static const char32_t kHundreds[] = {0, 0x05E7, 0x05E8, 0x05E9, 0x05EA};
    std::u32string s;
    int h = n / 100;
    n %= 100;
    while (h > 4) {
        s.push_back(kHundreds[4]);
        h -= 4;
    }
    if (h) s.push_back(kHundreds[h]);
    // By custom 15 and 16 are written 9+6 and 9+7, because 10+5 and 10+6 would spell forms of the
    // divine name. The test is on the remainder, so 115 follows it too.
    if (n == 15 || n == 16) {
        s.push_back(0x05D8);
        s.push_back(n == 15 ? 0x05D5 : 0x05D6);
    } else {
        if (n / 10) s.push_back(kTens[n / 10]);
        if (n % 10) s.push_back(kOnes[n % 10]);
    }
    if (marks) {
        if (s.size() == 1)
            s.push_back(U'\'');
        else
            s.insert(s.end() - 1, U'"');
    }
    return s;
}

namespace {

// Base letters that open a syllable (no final forms).
const char32_t kConsonants[] = {0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,
                                0x05D8, 0x05D9, 0x05DB, 0x05DC, 0x05DE, 0x05E0, 0x05E1, 0x05E2,
                                0x05E4, 0x05E6, 0x05E7, 0x05E8, 0x05E9, 0x05EA};
// Rough weights so that common letters dominate.
const int kConsonantWeight[] = {7, 8, 3, 6, 7, 5, 2, 4, 2, 8, 5, 8, 8, 6, 2, 4, 3, 3, 4, 8, 7, 7};

constexpr char32_t kDagesh = 0x05BC;
constexpr char32_t kShinDot = 0x05C1;
constexpr char32_t kSinDot = 0x05C2;
constexpr char32_t kHiriq = 0x05B4, kQamats = 0x05B8, kPatah = 0x05B7, kTsere = 0x05B5, kSegol = 0x05B6,
                   kQubuts = 0x05BB, kSheva = 0x05B0, kHatafQamats = 0x05B3, kHatafPatah = 0x05B2,
                   kHatafSegol = 0x05B1, kHolam = 0x05B9;

const char32_t kVowels[] = {kPatah,  kQamats, kSegol,      kTsere,      kHiriq,      kHolam,
                            kQubuts, kSheva,  kHatafPatah, kHatafSegol, kHatafQamats};
// Matches kVowels position by position, so both tables must change together. The weights sum to
// 70: patah, with 14, comes up one time in five.
const int kVowelWeight[] = {14, 14, 9, 8, 9, 4, 2, 6, 2, 1, 1};

// Walks the weights, subtracting each one passed. With {7, 8, 3}, a draw of 9 skips the first (9 -
// 7 = 2) and stops at index 1, as 2 < 8. N comes from the weights alone, so the table indexed with
// the result must be at least as long.
template <size_t N>
int Weighted(Rng& rng, const int (&weights)[N]) {
    int total = 0;
    for (int w : weights) total += w;
    int x = rng.Range(0, total - 1);
    for (size_t i = 0; i < N; ++i) {
        if (x < weights[i]) return static_cast<int>(i);
        x -= weights[i];
    }
    return 0;
}

// Five letters change shape at the end of a word. Only WordEnding needs this, because what
// Syllable returns ends in a vowel point or a vowel letter.
char32_t FinalForm(char32_t c) {
    switch (c) {
        case 0x05DB:
            return 0x05DA;
        case 0x05DE:
            return 0x05DD;
        case 0x05E0:
            return 0x05DF;
        case 0x05E4:
            return 0x05E3;
        case 0x05E6:
            return 0x05E5;
        default:
            return c;
    }
}

// Alef, he, het and ayin are refused. Resh passes here, but Consonant gives it a dagesh only 2
// times in 100.
bool TakesDagesh(char32_t c) {
    return c != 0x05D0 && c != 0x05D4 && c != 0x05D7 && c != 0x05E2;
}

// A consonant with its marks (dagesh, shin or sin dot), in reading order.
std::u32string Consonant(Rng& rng, char32_t c, bool first) {
    std::u32string s(1, c);
    const bool bgdkpt =
        c == 0x05D1 || c == 0x05D2 || c == 0x05D3 || c == 0x05DB || c == 0x05E4 || c == 0x05EA;
    bool dagesh = false;
    if (TakesDagesh(c)) dagesh = rng.Chance(first && bgdkpt ? 0.7 : (c == 0x05E8 ? 0.02 : 0.12));
    if (dagesh) s.push_back(kDagesh);
    // A shin with dagesh now and then goes without its dot.
    if (c == 0x05E9 && !(dagesh && rng.Chance(0.1))) s.push_back(rng.Chance(0.75) ? kShinDot : kSinDot);
    return s;
}

// The 0-99 roll chooses the vowel's spelling: 0-9 holam male, 10-15 shuruk, 16-23 hiriq with yod,
// and the rest a weighted vowel point.
std::u32string Syllable(Rng& rng, bool first, bool last) {
    const char32_t c = kConsonants[Weighted(rng, kConsonantWeight)];
    const int kind = rng.Range(0, 99);
    // Lamed sometimes carries its holam directly. Returning before Consonant runs avoids a second
    // dagesh roll.
    if (c == 0x05DC && kind < 6) return rng.Chance(0.8) ? U"\u05DC\u05B9" : U"\u05DC\u05BC\u05B9";
    std::u32string s = Consonant(rng, c, first);
    // Vav is kept out of these two branches so that no vowel vav follows a consonant vav; its
    // rolls below 16 fall through to hiriq with yod.
    if (kind < 10 && c != 0x05D5) {
        s += U"\uFB4B";  // holam male
    } else if (kind < 16 && c != 0x05D5) {
        s += U"\uFB35";  // shuruk
    } else if (kind < 24) {
        s.push_back(kHiriq);
        s.push_back(0x05D9);
    } else {
        char32_t v = kVowels[Weighted(rng, kVowelWeight)];
        // A sheva is not left on the last syllable, as the word may get no ending after it.
        if (last && v == kSheva) v = kPatah;
        s.push_back(v);
    }
    return s;
}

// About a third of words get no ending, 23 in 100 a fixed one, and the other 43 a closing
// consonant.
std::u32string WordEnding(Rng& rng) {
    const int kind = rng.Range(0, 99);
    if (kind < 34) return U"";
    if (kind < 46) return U"\u05D4";        // he
    if (kind < 50) return U"\u05DA\u05B8";  // final kaf with qamats
    if (kind < 53) return U"\u05DA\u05B0";  // final kaf with sheva
    if (kind < 54) return U"\u05DA\u05BC\u05B8";
    if (kind < 55) return U"\u05DA\u05BC\u05B0";
    if (kind < 56) return U"\u05D4\u05BC";  // he with mapiq
    if (kind < 57) return U"\u05DA\u05BC";
    const char32_t c = kConsonants[Weighted(rng, kConsonantWeight)];
    // The marks below test c, the base letter, and are added here because Consonant is not called
    // for endings.
    std::u32string s(1, FinalForm(c));
    if (c == 0x05E9) s.push_back(rng.Chance(0.75) ? kShinDot : kSinDot);
    if (c == 0x05EA && rng.Chance(0.2)) s.push_back(kDagesh);
    return s;
}

std::u32string Prefix(Rng& rng) {
    static const char32_t* kPrefixes[] = {U"\u05D5\u05B0",       U"\u05D4\u05B7", U"\u05D1\u05BC\u05B0",
                                          U"\u05DC\u05B0",       U"\u05DE\u05B4", U"\u05E9\u05C1\u05B6",
                                          U"\u05DB\u05BC\u05B0", U"\u05D5\u05BC"};
    return kPrefixes[rng.Range(0, 7)];
}

// Common short words, written as they are spelled and pointed.
const char32_t* const kFunctionWords[] = {
    U"\u05DB\u05BC\u05B4\u05D9",                          // ki
    U"\u05DC\u05B9\u05D0",                                // lo
    U"\u05D0\u05B6\u05EA",                                // et
    U"\u05E2\u05B7\u05DC",                                // al
    U"\u05D0\u05B2\u05E9\u05C1\u05B6\u05E8",              // asher
    U"\u05DB\u05BC\u05B8\u05DC",                          // kol
    U"\u05D6\u05B6\u05D4",                                // ze
    U"\u05D4\u05D5\u05BC\u05D0",                          // hu
    U"\u05D0\u05B4\u05DD",                                // im
    U"\u05D0\u05B6\u05DC",                                // el
    U"\u05DE\u05B4\u05DF",                                // min
    U"\u05D2\u05BC\u05B7\u05DD",                          // gam
    U"\u05D0\u05D5\u05B9",                                // o
    U"\u05DC\u05B0\u05DA\u05B8",                          // lekha
    U"\u05D1\u05BC\u05B0\u05DA\u05B8",                    // bekha
    U"\u05E9\u05C1\u05B6\u05DC\u05BC\u05B8\u05DA\u05B0",  // shelakh
    U"\u05D4\u05B4\u05D9\u05D0",                          // hi
    U"\u05DB\u05BC\u05B5\u05DF",                          // ken
    U"\u05DC\u05B8\u05DE\u05BC\u05B8\u05D4",              // lama
    U"\u05E8\u05B7\u05E7",                                // rak
};

}  // namespace

// The function words go in first and so get the lowest ranks, which Pick and Exact favour.
// byLength_ holds indices, not pointers, because words_ keeps growing.
Lexicon::Lexicon(uint64_t seed) {
    Rng rng(seed);
    byLength_.resize(40);
    // Drops duplicates and words outside 1 to 12 codes, so the loop below may need more rounds
    // than the words it gains.
    auto add = [this](const std::u32string& text) {
        Word w{text, CodeLength(text)};
        if (w.length < 1 || w.length > 12) return;
        for (const Word& o : words_)
            if (o.text == text) return;
        byLength_[w.length].push_back(static_cast<int>(words_.size()));
        words_.push_back(w);
    };
    for (const char32_t* w : kFunctionWords) add(w);
    auto covered = [this] {
        for (int len = 2; len <= 12; ++len)
            if (byLength_[len].size() < 3) return false;
        return true;
    };
    // After 1400 words the loop goes on only while some length from 2 to 12 has fewer than three
    // words, and then builds four-syllable words to reach the long ones. The cap keeps it from
    // growing without end.
    while (words_.size() < 1400 || (!covered() && words_.size() < 100000)) {
        std::u32string w;
        if (rng.Chance(0.22)) w += Prefix(rng);
        const int x = rng.Range(1, 100);
        const int syllables = words_.size() >= 1400 ? 4 : x <= 30 ? 1 : x <= 75 ? 2 : x <= 95 ? 3 : 4;
        for (int i = 0; i < syllables; ++i) w += Syllable(rng, i == 0 && w.empty(), i == syllables - 1);
        w += WordEnding(rng);
        add(w);
    }
    // Exact-length fills need short words too.
    for (char32_t c : {0x05D5, 0x05D4, 0x05D1, 0x05DC}) add(std::u32string(1, c));
    // Exact indexes these lists without checking, so an empty one must stop the program here.
    for (int len = 1; len <= 12; ++len) {
        if (byLength_[len].empty()) {
            std::fprintf(stderr, "kelvar-corpusgen: internal error: no word of %d codes\n", len);
            std::abort();
        }
    }
}

// A skew of 2500 means two draws, plus a third half the time. Two draws near one half leave x near
// a quarter, so rank 350 of 1400. A skew below 1000 acts like 1000.
const Word& Lexicon::Pick(Rng& rng, int skew) const {
    // The product of k uniform draws in 32-bit fixed point, with one more draw
    // for the fractional part of the skew, picks low ranks much more often.
    int draws = skew / 1000;
    if (rng.Range(0, 999) < skew % 1000) ++draws;
    uint64_t x = 0xFFFFFFFFull;
    for (int i = 0; i < std::max(1, draws); ++i) x = (x * (rng.Next() >> 32)) >> 32;
    size_t i = static_cast<size_t>((x * words_.size()) >> 32);
    if (i >= words_.size()) i = words_.size() - 1;
    return words_[i];
}

// length must be at least 1. Longer phrases split into a word, a space of one code and a recursive
// rest: 20 may become 7 + 1 + 12.
std::u32string Lexicon::Exact(Rng& rng, int length) const {
    if (length <= 12) {
        const std::vector<int>& c = byLength_[length];
        // Prefer the earlier (commoner) words of this length.
        const int n = static_cast<int>(c.size());
        const int k = std::min(n, 24);
        return words_[c[rng.Range(0, k - 1)]].text;
    }
    // The bound length - 3 leaves at least 2 codes for the rest after the space.
    const int a = rng.Range(2, std::min(10, length - 3));
    // Drawn one at a time: the order of an operator's operands is unspecified.
    const std::u32string first = Exact(rng, a);
    return first + U" " + Exact(rng, length - a - 1);
}

// The count holds only if joined pieces encode to the sum of their lengths, and if source reports
// each word's true length. When 20 codes or fewer remain after the ending, source is not called at
// all.
std::u32string ExactText(Rng& rng, const Lexicon& lexicon, int length, const WordSource& source,
                         const std::u32string& ending) {
    const int endLen = CodeLength(ending);
    std::u32string text;
    int remaining = length - endLen;
    bool first = true;
    // Words come while there is room for any of them; the last few codes are
    // filled with words of the exact length left.
    while (remaining > 20) {
        const Word w = source(rng);
        const int len = w.length;
        // An 18-code word and its space taken at 21 left leave 2; the space before the filler then
        // leaves 1, which Exact can still fill. Longer words would break that margin, so they are
        // drawn again.
        if (len < 1 || len > 18) continue;
        if (!first) {
            text.push_back(U' ');
            --remaining;
        }
        text += w.text;
        remaining -= len;
        first = false;
    }
    if (!first) {
        text.push_back(U' ');
        --remaining;
    }
    if (remaining > 0)
        text += lexicon.Exact(rng, remaining);
    else if (!first)
        text.pop_back();  // cannot happen with the margins above
    return text + ending;
}

}  // namespace corpusgen
