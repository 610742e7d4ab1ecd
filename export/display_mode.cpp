#include "export/display_mode.h"

#include <cstddef>

#include "settings/alloc.h"

namespace {
constexpr int32_t kUnicodeBase = 1488;
constexpr int32_t kLatinBase = 97;  // never mirrored
}  // namespace

// The conversion of MapToDisplay with the mode as a parameter instead of the
// reader's stored settings. When MapToDisplay takes a DisplayMode itself this
// body becomes a call of it.
char16_t* ExportMapToDisplay(const uint8_t* codes, int32_t count, DisplayMode mode, ConversionBuffer* buffer,
                             int32_t* extra) {
    if (extra) *extra = 0;
    if (count < 0 || !codes) count = 0;

    char16_t* out = nullptr;
    if (buffer && buffer->units && buffer->capacity >= count) {
        out = buffer->units;
    } else {
        out = static_cast<char16_t*>(PlainAlloc((size_t(count) * 2 + 2) * sizeof(char16_t)));
        if (buffer) {
            PlainFree(buffer->units);
            buffer->units = out;
            buffer->capacity = out ? count : 0;
        }
        if (!out) return nullptr;
    }

    const bool unicode = mode.displayBase == kUnicodeBase;
    char16_t* w = out;
    int32_t i = 0;
    for (; i < count; ++i) {
        const uint8_t c = codes[i];
        if (c == 0) break;
        if (c < kFirstMappedCode || c > kLastMappedCode) {
            *w++ = c;
        } else if (unicode) {
            const UnitPair p = UnicodeMap(c);
            *w++ = p.first;
            if (p.second) *w++ = p.second;
        } else if (const uint8_t u = LegacyMap(c)) {
            *w++ = u;
        }
    }
    *w = 0;
    const int32_t produced = int32_t(w - out);
    if (extra) *extra = produced - i;
    if (count > 0 && produced > 0 && mode.displayBase != kLatinBase && mode.reverse)
        MirrorUnits(out, produced);
    return out;
}
