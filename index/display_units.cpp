#include "index/display_units.h"

#include "settings/alloc.h"
#include "view/text_view.h"  // FontRecord and the DisplayBase values

// MapToDisplay still reads the reader's stored mode; until it takes the mode
// as a value, this is its conversion for a mode given here.
char16_t* IndexToDisplay(const uint8_t* codes, int32_t count, DisplayMode mode, ConversionBuffer* buffer,
                         int32_t* extra) {
    if (extra) *extra = 0;
    if (count < 0 || !codes) count = 0;
    if (!buffer) return nullptr;
    if (!buffer->units || buffer->capacity < count) {
        PlainFree(buffer->units);
        // Worst case two units per code, and the terminator.
        buffer->units = static_cast<char16_t*>(PlainAlloc((size_t(count) * 2 + 2) * sizeof(char16_t)));
        buffer->capacity = buffer->units ? count : 0;
        if (!buffer->units) return nullptr;
    }
    char16_t* w = buffer->units;
    int32_t i = 0;
    const bool unicode = mode.displayBase == kDisplayBaseUnicode;
    for (; i < count && codes[i] != 0; ++i) {
        const uint8_t c = codes[i];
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
    const int32_t produced = static_cast<int32_t>(w - buffer->units);
    if (extra) *extra = produced - i;
    if (produced > 0 && mode.reverse && mode.displayBase != kDisplayBaseLegacyLatin)
        MirrorUnits(buffer->units, produced);
    return buffer->units;
}
