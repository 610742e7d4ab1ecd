// The index record format (IndexEntry), shared by the index resource and the
// bookmark section that is put in front of it, and the one bounded walk over
// those records.
//
// A record: 16-bit little-endian id, flags byte, indent byte, the text in the
// internal code (display order) and a 0 byte. A record whose flags byte is 0
// ends the run; the shipped terminator is five zero bytes.
#pragma once
#include <cstdint>

// --- id ---
constexpr uint16_t kIndexGroupBit = 0x8000;    // a group; bits 0..13 a serial number
constexpr uint16_t kIndexChapterBit = 0x4000;  // (without the group bit) a chapter
constexpr uint16_t kIndexNumberMask = 0x3FFF;  // serial or article number

inline bool IsGroupId(uint16_t id) {
    return (id & kIndexGroupBit) != 0;
}
inline bool IsChapterId(uint16_t id) {
    return (id & (kIndexGroupBit | kIndexChapterBit)) == kIndexChapterBit;
}

// --- flags ---
constexpr uint8_t kEntryShown = 0x80;
constexpr uint8_t kEntryOpen = 0x40;
constexpr uint8_t kEntryBold = 0x08;
constexpr uint8_t kEntryLarge = 0x04;
constexpr uint8_t kEntrySmall = 0x02;
constexpr uint8_t kEntryPlain = 0x01;
constexpr uint8_t kEntryStyleMask = 0x1F;

constexpr int32_t kIndentPixels = 13;    // right margin per nesting level
constexpr uint32_t kEntryHeadBytes = 4;  // id, flags, indent
constexpr uint32_t kIndexTerminatorBytes = 5;

// Index bytes and how many of them may be read. The buffer comes from the
// allocator seam and is released with PlainFree by whoever holds it last.
struct IndexData {
    uint8_t* bytes;
    uint32_t length;
};

struct IndexRecord {
    uint16_t id;
    uint8_t flags;
    uint8_t indent;
    uint32_t textOffset;  // offset of the first code
    uint32_t textLength;  // codes before the text's 0
    uint32_t next;        // offset of the record after this one
};

// The record at offset. False at a terminator (flags 0) and where the record
// or its text's 0 would lie at or beyond length: a cut record ends the run.
bool ReadIndexRecord(const uint8_t* data, uint32_t length, uint32_t offset, IndexRecord* out);

// Bytes of the records before the one that ends the run.
uint32_t IndexRunLength(const uint8_t* data, uint32_t length);

// The index resource (number 31767, resource 32767) decompressed; no bytes
// when it is missing or cannot be decoded (the reason in *code, as
// LoadArticle gives it).
IndexData LoadIndexData(int* code = nullptr);
