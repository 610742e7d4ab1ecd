/*
 * Creates and destroys a text pane, keeps a linked list of fonts for its text styles, and measures
 * how many character codes fit in a width. SelectStyle looks the masked style up in that list,
 * adds or remakes an entry that has no font, selects the font on the surface and then has its
 * glyph widths measured. view->widths points into the chosen entry, so it lasts only as long as
 * the list does. SumGlyphWidths adds up such a table without asking the surface, while MeasureFit
 * converts the codes and lets the platform measure them.
 */
#include "view/text_view.h"

#include <cstring>

#include "base/alloc.h"
#include "store/char_code.h"

int32_t PortableMulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t divisor = c;
    // The sign moves to the product, leaving one rounding case per sign: 5 / 2 gives (5 + 1) / 2 =
    // 3, and 5 / -2 gives (-5 - 1) / 2 = -3.
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    // Round half away from zero, as the platform's MulDiv does.
    int64_t result = product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor;
    // INT32_MIN counts as overflow too, the lower bound being -INT32_MAX.
    if (result > INT32_MAX || result < -INT32_MAX) return -1;
    return static_cast<int32_t>(result);
}

int32_t StylePointSize(int32_t size, uint32_t styleFlags) {
    // 64-bit so that a wild stored size cannot overflow.
    int64_t s = size;
    // The tests run in order, so large beats small and both beat eight-point. Integer division
    // drops the fraction: size 10 gives 12 when large and 7 when small.
    int64_t points;
    if (styleFlags & kStyleLarge)
        points = s ? s * 5 / 4 : 20;
    else if (styleFlags & kStyleSmall)
        points = s ? s * 6 / 8 : 14;
    else if (styleFlags & kStyleEightPoint)
        points = 8;
    else
        points = s;
    // Only the large style can leave the range: a stored 2,000,000,000 becomes 2,500,000,000 and
    // is held at INT32_MAX.
    if (points > INT32_MAX) points = INT32_MAX;
    if (points < INT32_MIN) points = INT32_MIN;
    return static_cast<int32_t>(points);
}

TextView* CreateTextView(Surface* dc, const Rect* rect, const FontRecord& font, int capacity) {
    if (!dc) return nullptr;
    auto* view = static_cast<TextView*>(PlainAlloc(sizeof(TextView)));
    if (!view) return nullptr;
    std::memset(view, 0, sizeof(TextView));
    view->dc = dc;
    view->selection.text = kSelectionTextDefault;
    view->selection.back = kSelectionBackDefault;
    view->font = font;
    view->font.faceName[31] = 0;
    if (rect) {
        view->left = rect->left;
        view->top = rect->top;
        view->width = rect->right - rect->left;
        view->height = rect->bottom - rect->top;
    }
    if (capacity > kMaxLineCapacity) capacity = kMaxLineCapacity;
    if (capacity > 0) {
        // One entry beyond capacity leaves room for the all-zero terminator when the array is
        // full.
        size_t bytes = (static_cast<size_t>(capacity) + 1) * sizeof(LineEntry);
        auto* lines = static_cast<LineEntry*>(PlainAlloc(bytes));
        if (lines) {
            std::memset(lines, 0, bytes);
            view->lines = lines;
            // Set only once the array exists, so a failed allocation leaves capacity 0 and lines
            // null together.
            view->capacity = static_cast<uint16_t>(capacity);
        }
    }
    return view;
}

void DestroyTextView(TextView* view, bool releaseRecord) {
    if (!view) return;
    PlainFree(view->text);
    view->text = nullptr;
    PlainFree(view->lines);
    view->lines = nullptr;
    view->capacity = 0;
    view->lineCount = 0;
    view->rowCount = 0;
    FontCacheEntry* entry = view->fontCache;
    while (entry) {
        // Read before the entry is freed below.
        FontCacheEntry* next = entry->next;
        if (entry->font && view->dc) view->dc->DeleteFontHandle(entry->font);
        if (entry->retired && view->dc) view->dc->DeleteFontHandle(entry->retired);
        PlainFree(entry);
        entry = next;
    }
    view->fontCache = nullptr;
    // It pointed into an entry just freed, and the record may outlive this call when releaseRecord
    // is false.
    view->widths = nullptr;
    if (releaseRecord) PlainFree(view);
}

FontHandle CreateStyleFont(TextView* view, FontCacheEntry* entry) {
    if (!view || !entry) return nullptr;
    // Cleared first, so a failure leaves a null font, which SelectStyle takes as the sign to try
    // again. The caller must already have dealt with a handle held here.
    entry->font = nullptr;
    entry->widths.width[0] = kUnmeasured0;
    entry->widths.width[1] = kUnmeasured1;
    if (!view->dc) return nullptr;
    FontSpec fontSpec{};
    int32_t points = StylePointSize(view->font.size, entry->key);
    // A negative height asks for character height: 12 points at 96 dots per inch give -16. Size 0
    // stays 0, the default height.
    fontSpec.height = -PortableMulDiv(points, view->dc->LogPixelsY(), 72);
    fontSpec.weight = (entry->key & kStyleBold) ? 700 : 400;
    fontSpec.underline = false;
    for (int i = 0; i < 31 && view->font.faceName[i]; ++i) fontSpec.faceName[i] = view->font.faceName[i];
    entry->font = view->dc->CreateFontHandle(fontSpec);
    return entry->font;
}

FontHandle AddStyleFont(TextView* view, uint32_t key) {
    if (!view) return nullptr;
    auto* entry = static_cast<FontCacheEntry*>(PlainAlloc(sizeof(FontCacheEntry)));
    // Without an entry there is no font to select; the caller selects nothing.
    if (!entry) return nullptr;
    std::memset(entry, 0, sizeof(FontCacheEntry));
    entry->key = key & kStyleKeyMask;
    entry->next = view->fontCache;
    // Linked before the font is made, so a failed font still leaves one entry for its key to
    // retry.
    view->fontCache = entry;
    return CreateStyleFont(view, entry);
}

FontHandle SelectStyle(TextView* view, uint32_t styleFlags) {
    if (!view || !view->dc) return nullptr;
    Surface* dc = view->dc;
    // The colour bits fall outside the mask: 0x010C and 0x000C share the entry 0x000C, and only
    // the first sets the colour, to blue.
    uint32_t key = styleFlags & kStyleKeyMask;
    FontCacheEntry* entry = view->fontCache;
    while (entry && entry->key != key) entry = entry->next;
    FontHandle font;
    bool isNew = false;
    if (entry && entry->font) {
        font = entry->font;
    } else if (entry) {
        // A font that could not be made before: try again in the same entry
        // rather than stacking up empty entries.
        font = CreateStyleFont(view, entry);
        isNew = true;
    } else {
        font = AddStyleFont(view, key);
        isNew = true;
    }
    if (styleFlags & (kStyleSetColour | kStyleSetColourAlt))
        dc->SetTextColour((key & kStyleBlueMask) == kStyleBlueMask ? kColourBlue : kColourBlack);
    if (!font) return dc->CurrentFont();
    FontHandle previous = dc->SelectFontHandle(font);
    if (!previous) return dc->CurrentFont();
    // Must follow the selection, because the surface measures with whichever font is selected.
    MeasureGlyphWidths(view, font, isNew);
    return previous;
}

void MeasureGlyphWidths(TextView* view, FontHandle font, bool isNew) {
    if (!view || !font || !view->fontCache || !view->dc) return;
    FontCacheEntry* entry = view->fontCache;
    while (entry && entry->font != font) entry = entry->next;
    if (!entry) return;
    GlyphWidths* table = &entry->widths;
    view->widths = table;
    // Either marker still in place forces a measurement; isNew forces one whatever the table
    // holds.
    if (!isNew && table->width[0] != kUnmeasured0 && table->width[1] != kUnmeasured1) return;
    bool unicode = IsUnicodeMode(view->font.displayBase);
    for (int c = 16; c < 16 + kGlyphWidthCount; ++c) {
        char16_t unit;
        if (c <= kLastMappedCode) {
            if (unicode) {
                UnitPair pair = UnicodeMap(static_cast<uint8_t>(c));
                unit = pair.second ? pair.second : pair.first;  // the letter of a point-and-letter pair
            } else {
                unit = LegacyMap(static_cast<uint8_t>(c));
            }
        } else {
            unit = static_cast<char16_t>(c);
        }
        uint16_t w = 0;
        Size size{0, 0};
        // A code with no unit, or one that cannot be measured, gets width 0; others are clamped to
        // the 16 bits of an entry.
        if (unit && view->dc->MeasureExtent(&unit, 1, &size))
            w = static_cast<uint16_t>(size.cx < 0 ? 0 : size.cx > 0xFFFF ? 0xFFFF : size.cx);
        table->width[c - 16] = w;
    }
    // Overwrites entries 5 to 15, measured above like the rest, so a point adds nothing to its
    // letter's advance.
    for (int c = 21; c <= 31; ++c) table->width[c - 16] = 0;  // vowel points do not advance
}

void SumGlyphWidths(const GlyphWidths* table, const uint8_t* codes, int32_t* width, int32_t* count) {
    if (!width || !count) return;
    if (!table) {
        *width = 0;
        // Without a table the count stays as the caller gave it, as if all the codes fitted in no
        // width.
        return;
    }
    int32_t allowed = *width;
    int32_t most = *count;
    int32_t n = 0;
    int32_t total = 0;
    if (codes) {
        while (n < most && codes[n] != 0) {
            uint8_t c = codes[n];
            // Keeps c - 16 inside the table's 112 entries; codes outside these ranges are counted
            // without width. With 20 allowed and widths 8, 0, 8, 8, three codes are taken with
            // width 16, as a fourth would make 24.
            if ((c >= 16 && c <= 20) || (c >= 32 && c <= 127)) {
                int32_t w = table->width[c - 16];
                if (total + w > allowed) break;
                total += w;
            }
            ++n;
        }
    }
    *count = n;
    *width = total;
}

namespace {
// Units one code becomes in the current mode (MapToDisplay's step 3).
int UnitsOfCode(uint8_t c, bool unicode) {
    // Must agree with MapToDisplay, or MeasureFit would map units back to the wrong codes.
    if (c < kFirstMappedCode || c > kLastMappedCode) return 1;
    if (unicode) return UnicodeMap(c).second ? 2 : 1;
    return LegacyMap(c) ? 1 : 0;
}

}  // namespace

// The platform counts its fit in units while callers want codes: the units are
// measured in code order and the fit is mapped back to whole codes, so a code
// that became two units fits only with both.
void MeasureFit(Surface* dc, DisplayMode mode, const uint8_t* codes, int32_t* width, int32_t* count) {
    if (!width || !count) return;
    int32_t allowed = *width;
    int32_t most = *count;
    *width = 0;
    *count = 0;
    if (!dc || !codes || most <= 0) return;
    int32_t n = 0;
    while (n < most && codes[n]) ++n;  // never convert past the terminator
    if (n == 0) return;
    // Measured in code order: the Reverse step would put the last codes first.
    int32_t extra = 0;
    // mode is a by-value copy, so the caller's setting is untouched.
    mode.reverse = false;
    char16_t* units = MapToDisplay(codes, n, mode, &SharedConversionBuffer(), &extra);
    if (!units) return;
    const bool unicode = IsUnicodeMode(mode);
    // extra is the difference between units produced and codes converted.
    const int32_t unitCount = n + extra;
    int fitUnits = 0;
    Size size{0, 0};
    if (!dc->MeasureExtentFit(units, unitCount, allowed < 0 ? 0 : allowed, &fitUnits, &size)) return;
    // Whole codes within the units that fit; codes without units come along.
    int32_t fitCodes = 0;
    int32_t usedUnits = 0;
    while (fitCodes < n) {
        int u = UnitsOfCode(codes[fitCodes], unicode);
        // If the codes take 1, 2 and 1 units and 2 units fit, the second code would need 3, so
        // only the first is counted.
        if (usedUnits + u > fitUnits) break;
        usedUnits += u;
        ++fitCodes;
    }
    int32_t extent = 0;
    if (usedUnits > 0) {
        // Measured again because size holds the extent of all the units, not of those kept. A
        // failure here returns the zeros set at the start.
        if (!dc->MeasureExtent(units, usedUnits, &size)) return;
        extent = size.cx;
    }
    *count = fitCodes;
    *width = extent;
}
