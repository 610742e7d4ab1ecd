/*
 * Steps through an article in place: each record points into the caller's buffer, which must
 * outlive it. Once the walk has ended or failed, further calls return false.
 */
#include "store/article_records.h"

#include <cstring>

bool RecordWalker::Next(ArticleRecord* record) {
    if (ended_ || malformed_) return false;
    if (pos_ >= size_) {
        malformed_ = true;
        return false;
    }
    const uint8_t flags = article_[pos_];
    if (flags == 0) {
        ended_ = true;
        return false;
    }
    // Flags, second byte and at least the terminator must fit.
    if (size_ - pos_ < 3) {
        malformed_ = true;
        return false;
    }
    const uint8_t* text = article_ + pos_ + 2;
    const size_t room = size_ - pos_ - 2;
    const void* end = std::memchr(text, 0, room);
    if (!end) {
        malformed_ = true;
        return false;
    }
    const size_t length = static_cast<const uint8_t*>(end) - text;
    record->flags = flags;
    record->second = article_[pos_ + 1];
    record->text = text;
    record->length = static_cast<uint32_t>(length);
    record->offset = static_cast<uint32_t>(pos_);
    // Skips both lead bytes, text and terminator: 5 text bytes at offset 10 put the next record at
    // 18.
    pos_ += 2 + length + 1;
    return true;
}
