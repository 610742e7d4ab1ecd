#include "view/point_ink.h"

namespace {
// Beyond this a metric is not a point's: leave such a glyph where it falls.
constexpr int32_t kMaxShift = 512;
}  // namespace

void MeasurePointInk(Surface* dc, FontHandle font, PointInk* ink) {
    if (!ink) return;
    ink->font = font;
    for (int i = 0; i < kPointUnitCount; ++i) {
        ink->shift[i] = 0;
        CharAbc abc;
        if (!dc || !dc->GetCharAbc(static_cast<char16_t>(kFirstPointUnit + i), &abc)) continue;
        // Drawn centred, the advance (A + B + C) is centred in the cell and
        // the ink starts A after the pen: its centre then sits (A - C) / 2
        // right of the cell's centre.
        int64_t offset = (static_cast<int64_t>(abc.abcA) - abc.abcC) / 2;
        if (offset > kMaxShift || offset < -kMaxShift) continue;
        ink->shift[i] = static_cast<int16_t>(-offset);
    }
}
