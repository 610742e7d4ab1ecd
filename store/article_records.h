// Walks the paragraph records of a decoded article: flags, second byte,
// text, 0 terminator, ended by a flags byte 0. Never reads past size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct ArticleRecord {
    uint8_t flags;        // never 0
    uint8_t second;       // margin and label level, or a rule's length
    const uint8_t* text;  // not NUL-included; text[length] == 0
    uint32_t length;      // text bytes
    uint32_t offset;      // of the flags byte, from the article's first byte
};

// The flags byte of a record.
constexpr uint8_t kRecordStyleMask = 0x1F;  // the bits that pick the paragraph's style
constexpr uint8_t kRecordRuleMask = 0x07;   // low bits all set: a rule
constexpr uint8_t kRecordDisplayOrder = 0x10;
constexpr uint8_t kRecordAlignMask = 0x60;
constexpr uint8_t kRecordAlignRight = 0x20;
constexpr uint8_t kRecordAlignCentre = 0x40;  // 0x00 and 0x60 are left-aligned
constexpr uint8_t kRecordBlankRowAfter = 0x80;  // one empty row follows the paragraph
// The whole flags byte of a commentary's quoted line (bold, before its comment).
constexpr uint8_t kRecordQuotedLine = 0x59;
// The second byte of a text record: margin, and label level above it.
constexpr uint8_t kSecondMarginMask = 0x3F;
constexpr int kSecondLabelShift = 6;

inline bool IsRuleRecord(uint8_t flags) {
    return (flags & kRecordRuleMask) == kRecordRuleMask;
}
inline int LabelLevel(uint8_t second) {
    return second >> kSecondLabelShift;
}

class RecordWalker {
public:
    // size: the bytes that may be read (LoadArticle's buffer: textLength + kArticleTailBytes).
    RecordWalker(const uint8_t* article, size_t size) : article_(article), size_(article ? size : 0) {}

    // The next record, or false at the flags byte 0 (ended()) or when the
    // data runs out first (malformed()).
    bool Next(ArticleRecord* record);

    // The walk met the flags byte 0.
    bool ended() const { return ended_; }
    // The walk stopped at the buffer's end: a missing flags byte 0 or an
    // unterminated text.
    bool malformed() const { return malformed_; }
    // Where the next record would start.
    size_t position() const { return pos_; }

private:
    const uint8_t* article_;
    size_t size_;
    size_t pos_ = 0;
    bool ended_ = false;
    bool malformed_ = false;
};

// Calls visit(const ArticleRecord&) for each record; visit may return false
// (bool) to stop early. Returns true when the walk reached the flags byte 0.
template <typename Visit>
bool ForEachRecord(const uint8_t* article, size_t size, Visit&& visit) {
    RecordWalker walker(article, size);
    ArticleRecord record;
    while (walker.Next(&record)) {
        if constexpr (std::is_same_v<decltype(visit(record)), bool>) {
            if (!visit(record)) return false;
        } else {
            visit(record);
        }
    }
    return walker.ended();
}
