/*
 * Decodes one length-bounded record at a time from index bytes, so that following each record's
 * next offset measures the whole run, and loads the index resource together with the length that
 * bounds such a walk.
 */
#include "index/index_format.h"

#include <cstring>

#include "store/article_store.h"

bool ReadIndexRecord(const uint8_t* data, uint32_t length, uint32_t offset, IndexRecord* out) {
    // Testing offset first keeps the subtraction from wrapping; the head and one more byte must
    // remain, even for an empty text.
    if (!data || !out || offset >= length || length - offset <= kEntryHeadBytes) return false;
    const uint8_t* p = data + offset;
    if (p[2] == 0) return false;
    const uint32_t textOffset = offset + kEntryHeadBytes;
    const void* end = std::memchr(data + textOffset, 0, length - textOffset);
    if (!end) return false;
    out->id = static_cast<uint16_t>(p[0] | (p[1] << 8));
    out->flags = p[2];
    out->indent = p[3];
    out->textOffset = textOffset;
    out->textLength = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (data + textOffset));
    // A three-code text in the record at offset 0 starts at 4 and has its 0 at 7, so next is 8.
    out->next = textOffset + out->textLength + 1;
    return true;
}

uint32_t IndexRunLength(const uint8_t* data, uint32_t length) {
    uint32_t offset = 0;
    IndexRecord r;
    while (ReadIndexRecord(data, length, offset, &r)) offset = r.next;
    return offset;
}

IndexData LoadIndexData(int* code) {
    uint32_t length = 0;
    uint8_t* bytes = LoadArticleWithLength(kIndexArticleNumber, code, &length);
    if (!bytes) return IndexData{nullptr, 0};
    // LoadArticle leaves zeros after the decoded bytes; the walk needs none.
    return IndexData{bytes, length};
}
