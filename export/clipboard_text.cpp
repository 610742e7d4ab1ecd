/*
 * Turns an article's records into lines of plain text and joins new text to old clipboard
 * contents. Each job has a sizing function and a writing function that belong together:
 * PlainTextSize before RenderPlainText, UnicodeBlockSize before WriteUnicodeBlock. RenderPlainText
 * still checks each line against its buffer, while WriteUnicodeBlock relies on out being as large
 * as computed.
 */
#include "export/clipboard_text.h"

#include <cstring>

#include "base/alloc.h"
#include "base/message.h"
#include "store/article_records.h"

namespace {

constexpr uint8_t kSeparatorShortMax = 160;
constexpr char16_t kDash = u'-';
constexpr char16_t kSpace = u' ';

}  // namespace

size_t ArticleExtent(const uint8_t* text) {
    if (!text) return 0;
    size_t pos = 0;
    while (text[pos] != 0) {
        // The second byte may itself be 0, so it is skipped with the flags before the search for
        // the text's end. For 01 00 41 42 00 00, pos goes 2, 4, 5 and the extent is 6.
        pos += 2;
        while (text[pos] != 0) ++pos;
        ++pos;
    }
    return pos + 1;
}

int32_t SeparatorDashes(uint8_t second) {
    // Up to 160 the byte is the count itself; above that, twice the excess: 160 gives 160, 161
    // gives 2, 170 gives 20.
    return second <= kSeparatorShortMax ? second : (second - kSeparatorShortMax) * 2;
}

uint32_t PlainTextSize(const uint8_t* text, size_t size) {
    if (!text || size == 0) return 0;
    uint64_t bytes = 0, lines = 0, margins = 0, dashes = 0;
    ForEachRecord(text, size, [&](const ArticleRecord& r) {
        bytes += 3u + r.length;
        lines += (r.flags & kRecordBlankRowAfter) ? 2 : 1;
        if (IsRuleRecord(r.flags))
            dashes += static_cast<uint64_t>(SeparatorDashes(r.second));
        else
            margins += r.second & kSecondMarginMask;
    });
    // A single record of length 10 with margin 2 and one line break gives 13 + 6 + 2 + 2 = 23
    // units, 48 bytes with the terminator. The 64-bit sums let the last check see a result beyond
    // 32 bits.
    const uint64_t units = bytes + bytes / 2 + 2 * lines + margins + dashes;
    const uint64_t total = units * 2 + 2;
    return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

int RenderPlainText(const uint8_t* text, size_t size, DisplayMode mode, char16_t* buffer,
                    uint32_t bufferBytes, void* owner) {
    const uint32_t capacity = bufferBytes / 2;  // units, the terminator included
    if (!buffer || capacity == 0) return kRenderOverflow;
    // One conversion buffer serves all the records and is released once, after the walk.
    ConversionBuffer conversion{nullptr, 0};
    uint32_t pos = 0;
    int result = kRenderDone;
    ForEachRecord(text, text ? size : 0, [&](const ArticleRecord& r) {
        const bool rule = IsRuleRecord(r.flags);
        const char16_t* units = nullptr;
        uint32_t count = 0;
        uint32_t pad = 0;
        if (rule) {
            pad = static_cast<uint32_t>(SeparatorDashes(r.second));
        } else {
            int32_t extra = 0;
            units = MapToDisplay(r.text, static_cast<int32_t>(r.length), mode, &conversion, &extra);
            if (!units) {
                result = kRenderNoMemory;
                return false;
            }
            count = UnitLength(units);
            pad = r.second & kSecondMarginMask;
        }
        const uint32_t breaks = (r.flags & kRecordBlankRowAfter) ? 4 : 2;
        const uint64_t line = uint64_t(count) + pad + breaks;
        // The whole line is checked before any of it is written, with one unit kept back for the
        // final 0.
        if (pos + line + 1 > capacity) {
            result = kRenderOverflow;
            return false;
        }
        if (count) std::memcpy(buffer + pos, units, count * sizeof(char16_t));
        pos += count;
        const char16_t fill = rule ? kDash : kSpace;
        for (uint32_t i = 0; i < pad; ++i) buffer[pos++] = fill;
        for (uint32_t i = 0; i < breaks; i += 2) {
            buffer[pos++] = u'\r';
            buffer[pos++] = u'\n';
        }
        return true;
    });
    PlainFree(conversion.units);
    if (result == kRenderOverflow) {
        MessageRequest box;
        box.text = kRenderOverflowMessage;
        box.owner = owner;
        ShowMessage(box);
        return result;
    }
    if (result != kRenderDone) return result;
    buffer[pos] = 0;
    return kRenderDone;
}

uint32_t ClipboardDataLength(const uint8_t* data, size_t size, bool unicodeText) {
    if (!data) return 0;
    if (size > UINT32_MAX) size = UINT32_MAX;
    if (!unicodeText) {
        const void* end = std::memchr(data, 0, size);
        return static_cast<uint32_t>(end ? static_cast<const uint8_t*>(end) - data : size);
    }
    // Halving drops an odd last byte: 5 bytes are searched as 2 units.
    const size_t units = size / 2;
    size_t n = 0;
    while (n < units && (data[2 * n] | data[2 * n + 1]) != 0) ++n;
    return static_cast<uint32_t>(n * 2);
}

uint32_t UnitLength(const char16_t* units) {
    uint32_t n = 0;
    if (units)
        while (units[n]) ++n;
    return n;
}

uint32_t UnicodeBlockSize(uint32_t oldBytes, const char16_t* units) {
    const uint64_t total = uint64_t(oldBytes & ~1u) + 2ull * UnitLength(units) + 2;
    return total > UINT32_MAX ? 0 : static_cast<uint32_t>(total);
}

void WriteUnicodeBlock(const uint8_t* old, uint32_t oldBytes, const char16_t* units, uint8_t* out) {
    // Must round as UnicodeBlockSize does, or the new text and its terminator would miss the
    // computed end.
    oldBytes &= ~1u;
    if (old && oldBytes) std::memcpy(out, old, oldBytes);
    const uint32_t n = UnitLength(units);
    // Byte by byte: the block carries no alignment promise for char16_t.
    if (n) std::memcpy(out + oldBytes, units, size_t(n) * 2);
    out[oldBytes + 2 * n] = 0;
    out[oldBytes + 2 * n + 1] = 0;
}
