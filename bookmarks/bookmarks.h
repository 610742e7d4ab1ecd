// The bookmark list: chapters the reader marked, kept for the run, stored as
// "Bookmarks" (REG_BINARY: 16-bit little-endian article numbers in list
// order, then a 0 word), and shown as a group in front of the index.
#pragma once
#include <cstdint>
#include <vector>

#include "index/index_format.h"
#include "base/message.h"

// The most entries a list holds: the count and its terminator stay 16-bit.
constexpr uint16_t kMaxBookmarks = 65534;

struct BookmarkList {
    uint16_t* entries;  // count article numbers and a 0 word; nullptr = no storage
    uint16_t count;
    bool dontAskRemove;  // set by Cancel at the removal prompt; lasts for the run
};

// The stored value's reads and writes, shaped as the settings primitives
// ReadSettingBlock and WriteSettingBlock: read gives a buffer from the
// allocator seam (released here with PlainFree) or defaultBlock.
struct BookmarkValueIo {
    void* (*readBlock)(const char16_t* name, void* defaultBlock, uint32_t* sizeOut);
    int (*writeBlock)(const char16_t* name, const void* bytes, uint32_t size);
};
inline constexpr const char16_t* kBookmarksValueName = u"Bookmarks";

// The header record of the bookmark section.
constexpr uint16_t kBookmarkGroupId = 0x8877;
constexpr uint8_t kBookmarkGroupFlags = 0xC1;
constexpr uint8_t kBookmarkLineFlags = 0x81;

// An article a bookmark may name: an odd chapter 1..1049.
bool IsBookmarkableArticle(uint32_t article);

// Replaces the list with the entries of a stored value (nullptr = none):
// whole words only, up to the first 0 word or the end of the data, at most
// kMaxBookmarks; numbers that name no chapter are dropped.
void LoadBookmarkValue(BookmarkList* list, const uint8_t* value, uint32_t size);
// The bytes to store: every entry and the 0 word (just 0, 0 when empty).
std::vector<uint8_t> BookmarkValue(const BookmarkList& list);

// LoadBookmarkValue / BookmarkValue through the stored "Bookmarks" value.
void LoadBookmarks(BookmarkList* list, const BookmarkValueIo& io);
int SaveBookmarks(const BookmarkList& list, const BookmarkValueIo& io);
// Releases the storage; the list is then empty without storage.
void FreeBookmarks(BookmarkList* list);

int IsBookmarked(const BookmarkList& list, uint32_t article);
// Appends article unless it is in the list already, names no chapter, or the
// storage cannot be had (then nothing changes).
void AddBookmark(BookmarkList* list, uint32_t article);
// Drops every entry equal to article.
void RemoveBookmark(BookmarkList* list, uint32_t article);

inline constexpr const char16_t* kRemoveBookmarkText = u"Remove Bookmark?\n\nCancel - Don't ask again";
inline constexpr const char16_t* kRemoveBookmarkCaption = u"Bookmark";

// The Bookmark command: adds the article when it is not bookmarked; else
// removes it, asking first (a Yes/No/Cancel box owned by owner) unless the
// user asked not to be asked. No keeps it; Cancel removes it and asks no more.
void ToggleBookmark(BookmarkList* list, uint32_t article, bool bookmarked, void* owner);

// The bookmark section for index: a shown, open group and one shown line per
// bookmarked chapter that has an index line, each article once. A line reads
// as the index path does: the groups above the chapter (book, section), then
// the chapter, joined by ", ".
// No bytes when no bookmark has a line or memory runs out.
IndexData BuildBookmarkSection(const BookmarkList& list, const IndexData& index);
// first's records, then second's, then a terminator; both inputs are taken.
// Either missing: the other. No memory: first is released, second returned.
IndexData JoinIndexData(IndexData first, IndexData second);
// index with the bookmark section in front when there is one; takes index.
IndexData PrependBookmarks(const BookmarkList& list, IndexData index);
