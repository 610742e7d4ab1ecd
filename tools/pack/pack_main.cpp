// kelvar-pack SRCDIR OUTDIR: checks and packs a corpus source folder into the
// reader's RCDATA resources (<id>.bin) and the corpus.rc that embeds them.
#include <cstdio>
#include <string>

#include "tools/lib/corpus_pack.h"

// Exits with 2 for wrong usage, 1 when packing or writing fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvar-pack SRCDIR OUTDIR\n");
        return 2;
    }
    kelvar_tools::PackResult result;
    std::string error;
    // The || keeps WritePacked from running on a result that PackSource rejected, and error holds
    // the message of whichever step failed.
    if (!kelvar_tools::PackSource(argv[1], &result, &error) ||
        !kelvar_tools::WritePacked(result, argv[2], &error)) {
        std::fprintf(stderr, "kelvar-pack: error: %s\n", error.c_str());
        return 1;
    }
    size_t text = 0, packed = 0, payload = 0;
    for (const kelvar_tools::PackedResource& r : result.resources) {
        text += r.textLength;
        packed += r.packedLength;
        payload += r.bytes.size();
    }
    // Missing articles are only noted on stderr; the exit code stays 0.
    if (!result.missingArticles.empty())
        std::fprintf(stderr, "kelvar-pack: note: %zu articles missing (first: %d)\n",
                     result.missingArticles.size(), result.missingArticles.front());
    // The percentage is packed size over text size, so 200 bytes packed to 120 print 60.0%; the
    // test on text avoids dividing by zero.
    std::printf(
        "kelvar-pack: %zu resources, %zu records, %zu bytes of text packed to %zu (%.1f%%), %zu bytes "
        "of resources in %s\n",
        result.resources.size(), result.records, text, packed, text ? 100.0 * packed / text : 0.0, payload,
        argv[2]);
    return 0;
}
