// The sample corpus: its planned shape and the writer of its source folder.
#pragma once
#include <cstddef>
#include <string>

namespace corpusgen {

struct Stats {
    int articles = 0;
    int records = 0;
    size_t textBytes = 0;   // decoded article bytes in all
    size_t indexBytes = 0;  // decoded index bytes
};

// The side file beside the article files naming the paragraph each quoted
// line was taken from (tab-separated: commentary article, its record index,
// chapter record index, words quoted). Not a *.txt file: the packer skips it.
constexpr const char* kQuotedLinesFile = "quoted-lines.tsv";

// Plans and writes the whole source folder (article files, index.txt).
bool WriteSampleCorpus(const std::string& outDir, Stats* stats, std::string* error);

}  // namespace corpusgen
