// Arbitrary "Bookmarks" values read into the list, written back, and their
// section built over arbitrary index bytes and joined in front of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bookmarks/bookmarks.h"
#include "base/alloc.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

uint8_t* Copy(const uint8_t* bytes, size_t size) {
    auto* p = static_cast<uint8_t*>(PlainAlloc(size ? size : 1));
    if (size) std::memcpy(p, bytes, size);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // First byte: where the value ends and the index bytes begin.
    if (size < 1) return 0;
    const size_t split = size == 1 ? 0 : 1 + bytes[0] * (size - 1) / 255;
    const size_t valueSize = split - (split ? 1 : 0);
    const uint8_t* value = Copy(bytes + 1, valueSize);

    BookmarkList list{};
    LoadBookmarkValue(&list, value, uint32_t(valueSize));
    PlainFree(const_cast<uint8_t*>(value));
    Check(list.count <= valueSize / 2);
    if (list.entries) Check(list.entries[list.count] == 0);
    for (uint32_t i = 0; i < list.count; ++i) Check(IsBookmarkableArticle(list.entries[i]));

    const std::vector<uint8_t> stored = BookmarkValue(list);
    Check(stored.size() == 2u * list.count + 2);

    const size_t indexSize = size - split;
    IndexData index{Copy(bytes + split, indexSize), uint32_t(indexSize)};
    IndexData section = BuildBookmarkSection(list, index);
    if (section.bytes) {
        // Every record of the section reads back, ending in its terminator.
        IndexRecord r;
        uint32_t offset = 0, records = 0;
        while (ReadIndexRecord(section.bytes, section.length, offset, &r)) {
            offset = r.next;
            ++records;
        }
        Check(offset + kIndexTerminatorBytes == section.length);
        Check(records >= 2);
    }
    IndexData joined = PrependBookmarks(list, index);
    PlainFree(section.bytes);
    PlainFree(joined.bytes);
    FreeBookmarks(&list);
    return 0;
}
