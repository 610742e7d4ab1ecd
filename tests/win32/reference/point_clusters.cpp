// Lists every kind of point cluster in the packed text, for the point-anchor
// test's reference (point_anchors_reference.py shapes each with HarfBuzz):
// a letter code with the point codes stored just before it, where there is
// at least one mark (a point, or the letter's own dagesh, dot or point).
//
//   kelvar-point-clusters CORPUS_DIR OUT
//
// One line per kind, most frequent first, tab-separated:
//   reader-codes (storage order, hex)  units  form  count
// units: the logical Unicode text, the letter decomposed; form: the same
// with the letter's presentation form kept (as units when it has none).
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/resources.h"
#include "store/article_records.h"
#include "store/article_store.h"
#include "store/char_code.h"
#include "view/point_ink.h"

namespace {

bool IsPoint(uint8_t c) {
    return c >= 0x15 && c <= 0x1F;
}

// The cluster's units as HarfBuzz is given them: the letter's canonical
// decomposition with its own point, then the stored points, nearest first.
std::vector<char16_t> UnitsOf(const std::vector<uint8_t>& codes, bool decomposed) {
    char16_t units[8];
    const UnitPair own = UnicodeMap(codes.back());
    int n = 0;
    if (decomposed) {
        n = ClusterUnits(codes.back(), 0, units);
    } else {
        units[n++] = own.second ? own.second : own.first;
        if (own.second) units[n++] = own.first;
    }
    std::vector<char16_t> out(units, units + n);
    for (size_t i = codes.size() - 1; i-- > 0;) out.push_back(UnicodeMap(codes[i]).first);
    return out;
}

void PutUnits(FILE* f, const std::vector<char16_t>& units) {
    for (size_t i = 0; i < units.size(); ++i) std::fprintf(f, "%s%04X", i ? " " : "", unsigned(units[i]));
    std::fputc('\t', f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvar-point-clusters CORPUS_DIR OUT\n");
        return 2;
    }
    UseResourceFolder(argv[1]);
    std::map<std::vector<uint8_t>, long> kinds;
    int articles = 0;
    for (int a = kFirstArticle; a <= kLastArticle; ++a) {
        int code = 0;
        uint32_t length = 0;
        uint8_t* text = LoadArticleWithLength(a, &code, &length);
        if (!text) continue;
        ++articles;
        ForEachRecord(text, length + kArticleTailBytes, [&](const ArticleRecord& r) {
            if (IsRuleRecord(r.flags)) return;
            for (uint32_t i = 0; i < r.length; ++i) {
                const uint8_t c = r.text[i];
                if (ClusterLetterSlot(c) < 0) continue;
                uint32_t first = i;
                while (first > 0 && IsPoint(r.text[first - 1])) --first;
                const UnitPair own = UnicodeMap(c);
                const bool ownMark = own.second != 0 || (own.first >= 0xFB1D && own.first <= 0xFB4F);
                if (first == i && !ownMark) continue;
                ++kinds[std::vector<uint8_t>(r.text + first, r.text + i + 1)];
            }
        });
        PlainFree(text);
    }
    if (articles == 0) {
        std::fprintf(stderr, "kelvar-point-clusters: no articles in %s\n", argv[1]);
        return 1;
    }
    std::vector<std::pair<std::vector<uint8_t>, long>> sorted(kinds.begin(), kinds.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const std::string tmp = std::string(argv[2]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 1;
    for (const auto& [codes, count] : sorted) {
        for (size_t i = 0; i < codes.size(); ++i) std::fprintf(f, "%s%02X", i ? " " : "", codes[i]);
        std::fputc('\t', f);
        PutUnits(f, UnitsOf(codes, true));
        PutUnits(f, UnitsOf(codes, false));
        std::fprintf(f, "%ld\n", count);
    }
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), argv[2]) != 0) return 1;
    return 0;
}
