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

// Plans and writes the whole source folder (article files, index.txt).
bool WriteSampleCorpus(const std::string& outDir, Stats* stats, std::string* error);

}  // namespace corpusgen
