/*
 * Keeps the bookmark list, moves it to and from its stored value, and builds the index lines that
 * show it. The list is a heap block of 16-bit article numbers ending in a 0 word, with count
 * leaving that 0 out; saving relies on it, since the block can be written as it stands. Loading
 * filters the stored words, and adding and removing keep the same form. For display,
 * PrependBookmarks builds a section from the list and the index and joins the two into a new
 * block.
 */
#include "bookmarks/bookmarks.h"

#include <cstring>

#include "base/alloc.h"
#include "store/article_store.h"

namespace {

// The group's Hebrew title, display order.
constexpr uint8_t kGroupTitle[] = {0x6A, 0x69, 0x79, 0x75};
// Marks a chapter without an index record; 0 cannot serve, as it is the offset of the first
// record.
constexpr uint32_t kNoRecord = UINT32_MAX;
// One slot for each number the mask lets through, so a masked id is always a valid subscript.
constexpr uint32_t kIdCount = kIndexNumberMask + 1;
// ", " between the parts of a bookmark's path, in display order.
constexpr uint8_t kPathSeparator[] = {0x20, 0x2C};
constexpr int kPathDepth = 4;  // groups above a chapter that its line names

struct ChapterPath {
    uint32_t chapter;  // the chapter's first record, or kNoRecord
    // Record offsets, outermost group first; only the first depth entries are set.
    uint32_t groups[kPathDepth];
    uint8_t depth;
};

void PutRecordHead(uint8_t* p, uint16_t id, uint8_t flags, uint8_t indent) {
    p[0] = static_cast<uint8_t>(id);
    p[1] = static_cast<uint8_t>(id >> 8);
    p[2] = flags;
    p[3] = indent;
}

}  // namespace

// Only odd numbers from kFirstArticle up to, but not including, kLastArticle pass. Loading relies
// on this range to stay inside its seen array.
bool IsBookmarkableArticle(uint32_t article) {
    return article >= static_cast<uint32_t>(kFirstArticle) && article < static_cast<uint32_t>(kLastArticle) &&
           (article & 1) == 1;
}

// Counts the words to keep, allocates exactly that many plus the terminator, then copies them. If
// 11 and 13 are bookmarkable, the words 11, 13, 11, 0, 15 give 11, 13 and a closing 0. The old
// list is freed first, so missing data or a failed allocation leaves the list empty.
void LoadBookmarkValue(BookmarkList* list, const uint8_t* value, uint32_t size) {
    if (!list) return;
    FreeBookmarks(list);
    if (!value) return;
    // A value of 0 or 1 bytes, an odd last byte, or no terminating word: only
    // whole words before the first 0 count.
    // Each chapter once, at its first place: a repeated one would take
    // several lines and one Bookmark command would remove them all.
    const uint32_t words = size / 2;
    bool seen[kLastArticle + 1] = {};
    uint32_t kept = 0;
    uint32_t n = 0;
    for (; n < words; ++n) {
        // Words are stored low byte first: 34 12 reads as 0x1234.
        const uint16_t a = static_cast<uint16_t>(value[2 * n] | (value[2 * n + 1] << 8));
        if (a == 0) break;
        if (IsBookmarkableArticle(a) && !seen[a] && kept < kMaxBookmarks) {
            seen[a] = true;
            ++kept;
        }
    }
    auto* entries = static_cast<uint16_t*>(PlainAlloc((size_t(kept) + 1) * sizeof(uint16_t)));
    if (!entries) return;
    // The second pass must start from a clear array to pick the same words as the first; k < kept
    // stops it at the same limit.
    std::memset(seen, 0, sizeof seen);
    uint32_t k = 0;
    for (uint32_t i = 0; i < n && k < kept; ++i) {
        const uint16_t a = static_cast<uint16_t>(value[2 * i] | (value[2 * i + 1] << 8));
        if (IsBookmarkableArticle(a) && !seen[a]) {
            seen[a] = true;
            entries[k++] = a;
        }
    }
    entries[k] = 0;
    list->entries = entries;
    list->count = static_cast<uint16_t>(k);
}

std::vector<uint8_t> BookmarkValue(const BookmarkList& list) {
    const uint32_t count = list.entries ? list.count : 0;
    // Filled with zeros, so the last two bytes are already the terminator: three bookmarks make 8
    // bytes.
    std::vector<uint8_t> bytes(2 * size_t(count) + 2, 0);
    for (uint32_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(list.entries[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(list.entries[i] >> 8);
    }
    return bytes;
}

void LoadBookmarks(BookmarkList* list, const BookmarkValueIo& io) {
    if (!list) return;
    uint32_t size = 0;
    void* value = io.readBlock ? io.readBlock(kBookmarksValueName, nullptr, &size) : nullptr;
    LoadBookmarkValue(list, static_cast<const uint8_t*>(value), size);
    // LoadBookmarkValue has copied what it keeps, so the block readBlock allocated is released
    // here.
    PlainFree(value);
}

int SaveBookmarks(const BookmarkList& list, const BookmarkValueIo& io) {
    if (!io.writeBlock) return 0;
    static const uint8_t kEmpty[2] = {0, 0};
    // An empty list is still written, as a lone 0 word, so that it replaces bookmarks saved
    // earlier.
    if (!list.entries || list.count == 0) return io.writeBlock(kBookmarksValueName, kEmpty, sizeof kEmpty);
    const uint32_t size = 2 * uint32_t(list.count) + 2;
    const uint16_t probe = 1;
    if (*reinterpret_cast<const uint8_t*>(&probe) == 1) {
        // The storage is the value itself on a little-endian machine: nothing
        // to allocate, so the list is written whole even when memory is short.
        return io.writeBlock(kBookmarksValueName, list.entries, size);
    }
    const std::vector<uint8_t> bytes = BookmarkValue(list);
    return io.writeBlock(kBookmarksValueName, bytes.data(), size);
}

void FreeBookmarks(BookmarkList* list) {
    if (!list) return;
    PlainFree(list->entries);
    list->entries = nullptr;
    list->count = 0;
}

int IsBookmarked(const BookmarkList& list, uint32_t article) {
    if (!list.entries || article == 0) return 0;
    for (uint32_t i = 0; i < list.count && list.entries[i] != 0; ++i)
        if (list.entries[i] == article) return 1;
    return 0;
}

void AddBookmark(BookmarkList* list, uint32_t article) {
    // A number that names no chapter would be dropped at the next start.
    if (!list || !IsBookmarkableArticle(article) || IsBookmarked(*list, article)) return;
    const uint32_t count = list->entries ? list->count : 0;
    if (count >= kMaxBookmarks) return;
    // Room for the old numbers, the new one and the terminator. The old block is freed only after
    // the copy, so a failed allocation leaves the list unchanged.
    auto* entries = static_cast<uint16_t*>(PlainAlloc((size_t(count) + 2) * sizeof(uint16_t)));
    if (!entries) return;
    if (count) std::memcpy(entries, list->entries, count * sizeof(uint16_t));
    PlainFree(list->entries);
    entries[count] = static_cast<uint16_t>(article);
    entries[count + 1] = 0;
    list->entries = entries;
    list->count = static_cast<uint16_t>(count + 1);
}

void RemoveBookmark(BookmarkList* list, uint32_t article) {
    if (!list || !list->entries) return;
    // Closes the gap in place: 11, 13, 15 without 13 becomes 11, 15, 0. Nothing is allocated, so
    // removal works even when memory is short, and kept never passes i, so no unread entry is
    // overwritten.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i] != article) list->entries[kept++] = list->entries[i];
    list->entries[kept] = 0;
    list->count = static_cast<uint16_t>(kept);
}

// The caller says whether the article is bookmarked now; the list is not asked again. Adding needs
// no question, removing does until dontAskRemove is set.
void ToggleBookmark(BookmarkList* list, uint32_t article, bool bookmarked, void* owner) {
    if (!list) return;
    if (!bookmarked) {
        AddBookmark(list, article);
        return;
    }
    if (!list->dontAskRemove) {
        MessageRequest request;
        request.text = kRemoveBookmarkText;
        request.caption = kRemoveBookmarkCaption;
        request.icon = MessageIcon::None;
        request.buttons = MessageButtons::YesNoCancel;
        request.owner = owner;
        const int answer = ShowMessage(request);
        // Cancel removes the bookmark as Yes does, and also stops the question from being asked
        // for this list again.
        if (answer == kMessageCancel)
            list->dontAskRemove = true;
        else if (answer != kMessageYes)
            return;  // No, or a box that could not be shown
    }
    RemoveBookmark(list, article);
}

// Returns a new block that the caller must free, or null when there is nothing to show or memory
// runs out.
IndexData BuildBookmarkSection(const BookmarkList& list, const IndexData& index) {
    if (!list.entries || list.count == 0 || !index.bytes) return IndexData{nullptr, 0};
    // Where each chapter's first index record lies, by article number, with
    // the groups above it (book, section), outermost first.
    auto* where = static_cast<ChapterPath*>(PlainAlloc(kIdCount * sizeof(ChapterPath)));
    if (!where) return IndexData{nullptr, 0};
    for (uint32_t i = 0; i < kIdCount; ++i) where[i].chapter = kNoRecord;
    IndexRecord r;
    uint32_t groups[kPathDepth];
    uint8_t groupIndent[kPathDepth];
    // groups and groupIndent are a stack of the groups open at the current record. A record first
    // closes those indented as far as itself or further: with groups at 1 and 2 open, a record at
    // 2 leaves only the one at 1.
    int depth = 0;
    for (uint32_t offset = 0; ReadIndexRecord(index.bytes, index.length, offset, &r); offset = r.next) {
        while (depth > 0 && groupIndent[depth - 1] >= r.indent) --depth;
        if (IsGroupId(r.id)) {
            // Groups nested deeper than kPathDepth are not noted, so the chapters below them show
            // only the outer ones.
            if (depth < kPathDepth) {
                groups[depth] = offset;
                groupIndent[depth++] = r.indent;
            }
            continue;
        }
        ChapterPath& at = where[r.id & kIndexNumberMask];
        // The bits above the number must be the chapter bit alone. Later records of the same
        // chapter are passed over, so the first place in the index gives the path.
        if ((r.id & ~kIndexNumberMask) == kIndexChapterBit && at.chapter == kNoRecord) {
            at.chapter = offset;
            at.depth = static_cast<uint8_t>(depth);
            for (int i = 0; i < depth; ++i) at.groups[i] = groups[i];
        }
    }

    // Two passes, measuring then filling; one line per article however often
    // a stored value repeats it, so the size stays within 32 bits.
    uint8_t* bytes = nullptr;
    uint32_t total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // One bit per article number: 13 is bit 5 of byte 1. It starts clear in each pass, because
        // both must choose the same lines for the measured size to fit.
        uint8_t taken[kIdCount / 8] = {};
        uint8_t* p = bytes;
        // Head, title bytes and closing zero of the group record.
        uint32_t size = kEntryHeadBytes + sizeof kGroupTitle + 1;
        if (p) {
            PutRecordHead(p, kBookmarkGroupId, kBookmarkGroupFlags, 1);
            std::memcpy(p + kEntryHeadBytes, kGroupTitle, sizeof kGroupTitle);
            p[kEntryHeadBytes + sizeof kGroupTitle] = 0;
            p += size;
        }
        int lines = 0;
        for (uint32_t i = 0; i < list.count && list.entries[i] != 0; ++i) {
            const uint16_t a = list.entries[i];
            // The range test comes first, as it protects both subscripts after it. A chapter that
            // the index lacks gets no line.
            if (a > kIndexNumberMask || (taken[a / 8] & (1u << (a % 8))) || where[a].chapter == kNoRecord)
                continue;
            taken[a / 8] |= static_cast<uint8_t>(1u << (a % 8));
            // Display order: the chapter leftmost, then ", " and each group
            // to its right, so that it reads book, section, chapter.
            const ChapterPath& path = where[a];
            ReadIndexRecord(index.bytes, index.length, path.chapter, &r);
            // Saved now, because the loop below reuses r for the groups.
            const uint16_t id = r.id;
            uint32_t text = 0;
            // Level depth stands for the chapter, the lower ones for its groups from the innermost
            // out. With texts of 5, 7 and 4 bytes and two separators, text ends at 5 + 2 + 7 + 2 +
            // 4 = 20.
            for (int level = path.depth; level >= 0; --level) {
                ReadIndexRecord(index.bytes, index.length,
                                level == path.depth ? path.chapter : path.groups[level], &r);
                if (level != path.depth) {
                    if (p) std::memcpy(p + kEntryHeadBytes + text, kPathSeparator, sizeof kPathSeparator);
                    text += sizeof kPathSeparator;
                }
                if (p) std::memcpy(p + kEntryHeadBytes + text, index.bytes + r.textOffset, r.textLength);
                text += r.textLength;
            }
            const uint32_t recordSize = kEntryHeadBytes + text + 1;
            if (p) {
                // The line carries the chapter's own index id, and indent 2 puts it under the
                // group record at 1.
                PutRecordHead(p, id, kBookmarkLineFlags, 2);
                p[kEntryHeadBytes + text] = 0;
                p += recordSize;
            }
            size += recordSize;
            ++lines;
        }
        // Only the filling pass has p set; it ends with the terminator that total made room for.
        if (p) {
            std::memset(p, 0, kIndexTerminatorBytes);
            break;
        }
        // No bookmark has a line: no group at all.
        if (lines == 0) break;
        total = size + kIndexTerminatorBytes;
        bytes = static_cast<uint8_t*>(PlainAlloc(total));
        if (!bytes) break;
    }
    PlainFree(where);
    if (!bytes) return IndexData{nullptr, 0};
    return IndexData{bytes, total};
}

// Takes over both blocks and returns the one to keep, which the caller frees. If the joined block
// cannot be had, first is given up and second survives, so a failure costs the bookmark lines and
// not the index.
IndexData JoinIndexData(IndexData first, IndexData second) {
    if (!second.bytes) return first;
    if (!first.bytes) return second;
    const uint32_t a = IndexRunLength(first.bytes, first.length);
    const uint32_t b = IndexRunLength(second.bytes, second.length);
    // Added in 64 bits, so that a sum too large for the 32-bit length is noticed and not wrapped
    // round.
    const uint64_t total = uint64_t(a) + b + kIndexTerminatorBytes;
    auto* bytes = total <= UINT32_MAX ? static_cast<uint8_t*>(PlainAlloc(size_t(total))) : nullptr;
    if (!bytes) {
        PlainFree(first.bytes);
        return second;
    }
    std::memcpy(bytes, first.bytes, a);
    std::memcpy(bytes + a, second.bytes, b);
    // One terminator closes the joined run, after the records of both.
    std::memset(bytes + a + b, 0, kIndexTerminatorBytes);
    PlainFree(first.bytes);
    PlainFree(second.bytes);
    return IndexData{bytes, static_cast<uint32_t>(total)};
}

// The index passed in may be freed here, so the caller must go on with the returned one only.
// Without bookmarks, or when the section cannot be built, that is the same index unchanged.
IndexData PrependBookmarks(const BookmarkList& list, IndexData index) {
    if (!list.entries || list.count == 0) return index;
    IndexData section = BuildBookmarkSection(list, index);
    if (!section.bytes) return index;
    return JoinIndexData(section, index);
}
