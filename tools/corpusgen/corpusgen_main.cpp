// kelvar-corpusgen OUTDIR: writes the sample corpus source (article files and
// index.txt in the corpus markup). The output depends on nothing but the
// fixed seed: the shape of the real text (counts, kinds, sizes) is planned
// first, then every record is filled with pseudo-text of its planned length.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/corpusgen/corpus_plan.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvar-corpusgen OUTDIR\n");
        return 2;
    }
    std::string error;
    corpusgen::Stats stats;
    if (!corpusgen::WriteSampleCorpus(argv[1], &stats, &error)) {
        std::fprintf(stderr, "kelvar-corpusgen: error: %s\n", error.c_str());
        return 1;
    }
    std::printf("kelvar-corpusgen: %d articles, %d records, %zu bytes of text, index %zu bytes, in %s\n",
                stats.articles, stats.records, stats.textBytes, stats.indexBytes, argv[1]);
    return 0;
}
