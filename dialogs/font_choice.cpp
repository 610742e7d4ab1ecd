/*
 * Holds the font dialog's logic that needs no window: a list of distinct face names, the list of
 * sizes with its text conversions, the sample text and the zoom steps. Faces are stored in blocks
 * of 25 entries that are also chained through next, so searching follows the links while freeing
 * goes block by block. The size functions share the ascending table kFontSizes, and BuildSizeList
 * and ZoomFontSize both rely on that order.
 */
#include "dialogs/font_choice.h"

#include <algorithm>
#include <cstring>

#include "base/alloc.h"

const int32_t kFontSizes[kFontSizeCount] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};

namespace {

// Compares at most 32 units, the size of a stored name. Names passed in should end within that,
// because CollectFaceEntry cuts its copy to 31 units and a longer name would not match it again.
bool SameFace(const char16_t* a, const char16_t* b) {
    for (int i = 0; i < 32; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace

bool CollectFaceEntry(FontFaceList& list, const char16_t* faceName, uint8_t charSet) {
    for (FontListEntry* e = list.first; e; e = e->next) {
        if (SameFace(e->faceName, faceName)) {
            // Only 177 overwrites the stored set, so the order in which a face's sets are reported
            // does not matter.
            if (charSet == kHebrewCharSet) e->charSet = kHebrewCharSet;
            return true;
        }
    }
    FontListEntry* entry;
    if (list.freeInBlock > 0) {
        // Entries of a block are handed out in sequence, so the next unused one directly follows
        // last. With 30 faces, the second block has 5 in use and freeInBlock is 20.
        entry = list.last + 1;
        --list.freeInBlock;
    } else {
        size_t bytes = sizeof(FontListEntry) * kFontListBlockEntries;
        entry = static_cast<FontListEntry*>(PlainAlloc(bytes));
        if (!entry) return false;
        // Zeroing leaves blockStart 0 in the other 24 entries, which is how FreeFontList tells
        // them from the head of a block.
        std::memset(entry, 0, bytes);
        entry->blockStart = 1;
        list.freeInBlock = kFontListBlockEntries - 1;
    }
    int n = 0;
    for (; n < 31 && faceName[n]; ++n) entry->faceName[n] = faceName[n];
    entry->faceName[n] = 0;
    entry->charSet = charSet;
    entry->next = nullptr;
    if (list.last)
        list.last->next = entry;
    else
        list.first = entry;
    list.last = entry;
    return true;
}

const FontListEntry* FindFontFace(const FontFaceList& list, const char16_t* faceName) {
    for (const FontListEntry* e = list.first; e; e = e->next)
        if (SameFace(e->faceName, faceName)) return e;
    return nullptr;
}

void FreeFontList(FontFaceList& list) {
    // Entries are appended in block order, so a block's entries follow its
    // first one until the next block start.
    FontListEntry* p = list.first;
    while (p) {
        FontListEntry* head = p;
        FontListEntry* q = p;
        while (q->next && !q->next->blockStart) q = q->next;
        p = q->next;
        PlainFree(head);
    }
    list.first = list.last = nullptr;
    list.freeInBlock = 0;
}

int BuildSizeList(int32_t storedSize, int32_t (&items)[kMaxSizeListItems]) {
    int count = 0;
    // A stored 13 goes in before 14 and gives 15 items, the array's full size; 72 or more adds
    // nothing.
    bool insert = storedSize > 0 && storedSize < kFontSizes[kFontSizeCount - 1];
    for (int32_t s : kFontSizes) {
        if (s == storedSize) insert = false;
    }
    for (int32_t s : kFontSizes) {
        if (insert && s > storedSize) {
            items[count++] = storedSize;
            insert = false;
        }
        items[count++] = s;
    }
    return count;
}

int FormatSize(int32_t value, char16_t* out) {
    char16_t digits[12];
    int n = 0;
    // 64 bits, so the lowest int32_t can be negated. Its text, a sign and ten digits, fills 11
    // units plus the terminator.
    int64_t v = value;
    bool negative = v < 0;
    if (negative) v = -v;
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    int len = 0;
    if (negative) out[len++] = u'-';
    while (n) out[len++] = digits[--n];
    out[len] = 0;
    return len;
}

int SizeListSelection(int32_t storedSize, const int32_t* items, int count) {
    if (storedSize == 0) return -1;
    char16_t want[12], have[12];
    int wantLen = FormatSize(storedSize, want);
    for (int i = 0; i < count; ++i) {
        int haveLen = FormatSize(items[i], have);
        // Only the leading units are compared, so 1 would select 10 in a list without a 1. The
        // length test keeps memcmp within the formatted text.
        if (haveLen >= wantLen && std::memcmp(have, want, sizeof(char16_t) * size_t(wantLen)) == 0) return i;
    }
    return -1;
}

int32_t ParseSizeText(const char16_t* text) {
    uint32_t value = 0;  // unsigned: a long run of digits wraps instead of overflowing
    for (; *text >= u'0' && *text <= u'9'; ++text) value = 10 * value + uint32_t(*text - u'0');
    return int32_t(value);
}

void MakeSampleText(int32_t base, char16_t (&out)[kSampleUnits + 1]) {
    for (int i = 0; i < kSampleUnits; ++i) out[i] = char16_t(uint32_t(base) + uint32_t(kSampleUnits - 1 - i));
    out[kSampleUnits] = 0;
}

namespace {

// About a tenth of the size, at least one point.
int32_t TenthOf(int32_t size) {
    return std::max<int32_t>(1, (size + 5) / 10);
}

// How far an offered size may lie and still be the next step: a step and a
// half, or two points where a tenth is less.
bool NearEnough(int32_t from, int32_t offered) {
    // From 28 the limit is 4, so 32 is near; from 32 it is also 4, so 52 is not.
    const int32_t gap = offered > from ? offered - from : from - offered;
    return gap <= std::max<int32_t>(2, TenthOf(from) * 3 / 2);
}

}  // namespace

int32_t ZoomFontSize(int32_t size, int step) {
    const int32_t from = size == 0 ? 12 : size;
    const int32_t smallest = kFontSizes[0], largest = kFontSizes[kFontSizeCount - 1];
    if (step > 0) {
        if (from >= largest) return size;
        if (from < smallest) return smallest;
        int32_t offered = largest;
        for (int32_t s : kFontSizes) {
            if (s > from) {
                offered = s;
                break;
            }
        }
        // The limit in NearEnough is no smaller than a tenth, so the fallback cannot jump past the
        // offered size. Going up from 32 gives 35, 39, 43, 47, then 52.
        return NearEnough(from, offered) ? offered : from + TenthOf(from);
    }
    if (step < 0) {
        if (from <= smallest) return size;
        if (from > largest) return largest;
        int32_t offered = smallest;
        for (int i = kFontSizeCount - 1; i >= 0; --i) {
            if (kFontSizes[i] < from) {
                offered = kFontSizes[i];
                break;
            }
        }
        // Going down from 52 gives 47, 42, 38, then 32, so the way down can differ from the way
        // up.
        return NearEnough(from, offered) ? offered : from - TenthOf(from);
    }
    return size;
}
