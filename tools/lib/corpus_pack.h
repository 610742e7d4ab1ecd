// The packer: reads a corpus source folder, checks it, encodes and compresses
// every article and the index, and writes <id>.bin files and corpus.rc.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tools/lib/corpus_model.h"

namespace kelvar_tools {

struct PackedResource {
    uint16_t id = 0;
    size_t textLength = 0;
    size_t packedLength = 0;
    std::vector<uint8_t> bytes;  // the whole resource
};

struct PackResult {
    std::vector<PackedResource> resources;  // articles by number, then the index
    std::vector<int> missingArticles;
    size_t records = 0;
};

// Reads and checks the source folder and packs everything in memory. On a
// fault returns false with the message ("file:line: ...") in *error.
bool PackSource(const std::string& sourceDir, PackResult* result, std::string* error);

// Writes the resources and corpus.rc into a fresh folder beside outDir and
// swaps it into place, so a failure leaves outDir as it was.
bool WritePacked(const PackResult& result, const std::string& outDir, std::string* error);

}  // namespace kelvar_tools
