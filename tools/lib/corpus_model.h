// The corpus as the packer sees it: articles of paragraph records and the
// index entries, already in the internal code, plus their byte layout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelvar_tools {

constexpr int kFirstArticle = 1;
constexpr int kLastArticle = 1050;
constexpr uint16_t kIndexResourceId = 32767;
constexpr size_t kMaxDecodedSize = 65535;

// Flags and second bytes of the markup's record kinds.
constexpr uint8_t kFlagsHeading = 0xD1;
constexpr uint8_t kFlagsParagraph = 0xB1;
constexpr uint8_t kFlagsLemma = 0x59;
constexpr uint8_t kFlagsSection = 0xDC;
constexpr uint8_t kFlagsEmpty = 0x81;
constexpr uint8_t kFlagsRule = 0x07;
constexpr uint8_t kSecondLabelled = 0x40;

constexpr uint8_t kIndexFlagsBook = 0x8C;
constexpr uint8_t kIndexFlagsPart = 0x01;
constexpr uint8_t kIndexFlagsChapter = 0x01;
constexpr uint16_t kFirstGroupSerial = 0x3FFE;

struct SourceRecord {
    uint8_t flags = 0;
    uint8_t second = 0;
    std::vector<uint8_t> text;  // internal code, stored order
    int line = 0;
};

struct SourceArticle {
    int number = 0;
    std::string file;
    int line = 0;  // the @article line
    std::vector<SourceRecord> records;
};

struct SourceIndexEntry {
    uint16_t id = 0;
    uint8_t flags = 0;
    uint8_t indent = 0;
    int article = 0;  // chapter entries only
    std::vector<uint8_t> text;
    std::string file;
    int line = 0;
};

// Records, each flags, second, text, 0; then the closing flags byte 0 and two
// more zero bytes.
std::vector<uint8_t> ArticleBytes(const std::vector<SourceRecord>& records);

// Entries (id little-endian, flags, indent, text, 0) and the 5-byte terminator.
std::vector<uint8_t> IndexBytes(const std::vector<SourceIndexEntry>& entries);

// One RCDATA resource: big-endian header (size - 6, number, copy, C, U), the
// packed bytes and four zero bytes. *packedSize receives C when given.
std::vector<uint8_t> BuildResource(uint16_t number, uint16_t numberCopy, const std::vector<uint8_t>& text,
                                   size_t* packedSize = nullptr);

}  // namespace kelvar_tools
