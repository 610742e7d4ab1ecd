// PalmDoc (LZ77) compression as the reader's decoder expects it: literals,
// literal runs of 1..8 bytes, back-references of 3..10 bytes at distances
// 1..2047, and space pairs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvar_tools {

constexpr int kPalmDocWindow = 2047;
constexpr int kPalmDocMinMatch = 3;
constexpr int kPalmDocMaxMatch = 10;

// Greedy longest-match compression (nearest distance on ties).
std::vector<uint8_t> PalmDocCompress(const uint8_t* data, size_t size);

// Reference decoder for the tools' own checks: returns false unless exactly
// `packed.size()` bytes decode to exactly `expected` bytes with every reference
// inside the output.
bool PalmDocDecompress(const std::vector<uint8_t>& packed, size_t expected, std::vector<uint8_t>* out);

}  // namespace kelvar_tools
