// Arbitrary article bytes laid out and painted in views of arbitrary size and
// font metrics, then scrolled, highlighted, re-fonted and printed page by
// page. Checks that every code of a text record lands in exactly one line
// and that the row counts agree with the lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/alloc.h"
#include "tests/fuzz/fuzz_defaults.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Params {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint16_t Word() {
        const uint8_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
};

bool IsRuleRecord(uint8_t flags) {
    return (flags & 7) == 7;
}

// Every non-space code of every text record is covered by exactly one line
// (its counted codes, or its label on a labelled first line), and no line
// covers a byte outside a record's text.
void CheckCoverage(const TextView* view, const uint8_t* text, size_t size) {
    // Which record text each byte belongs to (-1: none).
    std::vector<int> owner(size, -1);
    std::vector<size_t> recordEnd;
    size_t p = 0;
    int record = 0;
    while (p < size && text[p] != 0) {
        const uint8_t flags = text[p];
        size_t q = p + 2;
        if (q > size) break;
        while (q < size && text[q] != 0) ++q;
        if (!IsRuleRecord(flags))
            for (size_t i = p + 2; i < q; ++i) owner[i] = record;
        recordEnd.push_back(q);
        ++record;
        p = q + 1;
    }
    std::vector<uint8_t> covered(size, 0);
    auto cover = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            Check(i < size && owner[i] >= 0);
            Check(++covered[i] == 1);
        }
    };
    for (const LineEntry* line = view->lines; line->flags != 0; ++line) {
        if (IsRuleRecord(line->flags)) {
            Check(line->count == 0);
            continue;
        }
        const size_t start = line->offset;
        Check(start < size);
        const int rec = owner[start] >= 0 ? owner[start] : -1;
        if (line->labelWidth == 0) {
            cover(start, start + line->count);
        } else if (line->flags & 0x10) {
            // Counted codes first, then spaces and the label up to the end.
            Check(rec >= 0);
            cover(start, start + line->count);
            for (size_t i = start + line->count; i < recordEnd[static_cast<size_t>(rec)]; ++i)
                if (text[i] != ' ') cover(i, i + 1);
        } else {
            size_t i = start;
            while (i < size && text[i] != 0 && text[i] != ' ') ++i;
            cover(start, i);
            while (i < size && text[i] == ' ') ++i;
            cover(i, i + line->count);
        }
    }
    for (size_t i = 0; i < size; ++i)
        if (owner[i] >= 0 && text[i] != ' ') Check(covered[i] == 1);
}

void CheckRows(const TextView* view) {
    int lines = 0, rows = 0;
    for (const LineEntry* line = view->lines; line->flags != 0; ++line) {
        ++lines;
        rows += (line->flags & 0x80) ? 2 : 1;
    }
    Check(lines == view->lineCount);
    Check(rows == view->rowCount);
    // A view of no height has no last page to speak of.
    if (view->height > 0) Check(view->lastPageStart <= view->rowCount);
}

}  // namespace

// Layout, painting and re-fonting cost grows with the text, and a page of a
// few hundred lines already reaches every path of the breaking: 2 KB keeps a
// run short. Articles up to 60000 bytes remain possible with -max_len.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_defaults::MaxLen(argc, argv, "-max_len=2048");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Params in{data, size};
    const uint8_t mode = in.Byte();
    const int width = in.Word() % 2000 - 20;  // a few widths at or below 0
    const int height = in.Word() % 3000 - 20;
    const uint8_t widthSeed = in.Byte();
    const uint8_t lineHeight = in.Byte();
    const uint8_t maxChar = in.Byte();
    const uint16_t firstRow = in.Word();
    const int16_t delta = static_cast<int16_t>(in.Word());
    const uint16_t hitStart = in.Word();
    const uint16_t hitLength = in.Byte();
    const uint8_t fontSize = in.Byte();
    if (in.pos >= size) return 0;
    // Offsets are 16-bit: keep articles within that.
    size_t textSize = size - in.pos;
    if (textSize > 60000) textSize = 60000;

    static const int32_t kBases[] = {kDisplayBaseUnicode, kDisplayBaseLegacy, kDisplayBaseLegacyLatin};
    const int32_t displayBase = kBases[(mode & 3) % 3];

    FakeSurface dc;
    dc.recording = false;
    // Widths 0..15 from the seed: zero-width letters and glyphs wider than
    // the pane both happen.
    dc.widthFn = [widthSeed](const FontSpec*, char16_t unit) {
        return static_cast<int>((unit * (widthSeed | 1) + widthSeed) % 16);
    };
    dc.metrics.tmHeight = lineHeight % 64;
    dc.metrics.tmMaxCharWidth = maxChar;
    dc.failFontAfter = (mode & 8) ? (mode >> 4) + 1 : 0;

    FontRecord font{u"Fuzz Face", fontSize, displayBase};
    const Rect rect{5, 7, 5 + width, 7 + height};
    TextView* view = CreateTextView(&dc, &rect, font, (mode & 0x10) ? 0 : 100);
    if (!view) return 0;
    view->reverse = (mode & 4) != 0;

    // The article with the zero tail a decoded buffer carries.
    const size_t total = textSize + kArticleTailBytes + 1;
    auto* text = static_cast<uint8_t*>(PlainAlloc(total));
    std::memcpy(text, data + in.pos, textSize);
    std::memset(text + textSize, 0, kArticleTailBytes + 1);
    std::vector<uint8_t> copy(text, text + total);

    // As the reader hands it over: the decoded length and its tail.
    const int result = LayoutTextSized(view, text, textSize + kArticleTailBytes, true);
    if (result != kLayoutDone) {
        if (view->text != text) PlainFree(text);
        DestroyTextView(view, true);
        return 0;
    }
    CheckRows(view);
    CheckCoverage(view, copy.data(), copy.size());

    view->firstRow = firstRow;
    view->hitStart = hitStart;
    view->hitEnd = static_cast<uint16_t>(hitStart + hitLength);
    PaintTextView(view, true);
    if (height > 0) Check(view->firstRow <= view->rowCount);
    ScrollTextView(view, delta, (mode & 0x20) != 0, true);
    ScrollTextView(view, -delta, false, (mode & 0x40) != 0);
    PaintTextView(view, false);
    ScrollToOffset(view, hitStart);
    PaintHighlight(view);

    // Printing: page after page until a paint covers no row.
    int32_t line = 0;
    for (int page = 0; page <= view->lineCount + 1; ++page) {
        const int32_t next = PaintTextViewFrom(view, nullptr, line);
        if (next < 0 || view->paintedRows == 0 || next >= view->lineCount) break;
        line = next;
    }

    FontRecord other = font;
    other.size = fontSize / 2 + 1;
    if (SetTextViewFont(view, other) >= 0) {
        CheckRows(view);
        CheckCoverage(view, copy.data(), copy.size());
    }

    Check(dc.misuse.empty());
    DestroyTextView(view, true);
    Check(dc.LiveFonts() == 0 && dc.LiveBrushes() == 0);
    return 0;
}
