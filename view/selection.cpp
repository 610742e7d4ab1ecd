/*
 * Keeps a text view's selection as a half-open range [from, to) of places, positions in reading
 * order, and turns it into stored offsets for painting. NextRecordText walks the records and
 * RecordHolding uses it to find the one around a stored offset, on which SelectCodes, SelectWord
 * and SelectParagraph build. CodeNearPoint turns a pixel position into such an offset. For
 * painting, SelectionInRecord clips the range to one record and converts it back, and
 * PaintSelection draws the pieces on the shown lines. ReadingPlace is applied in both directions,
 * so this code depends on it being its own inverse within a record.
 */
#include "view/selection.h"

#include <algorithm>

#include "view/line_geometry.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr int32_t kNoAllowance = 0x7FFF;
constexpr int32_t kMaxOffset = 0xFFFF;

// Points and marks have no width: they go with the letter before them in
// reading order.
bool ZeroWidth(uint8_t c) {
    // Codes 21..31 give true, as do 0..15 and everything from 128 up. The space, 32, counts as
    // having width, so SelectCodes stops widening a cluster there.
    return !((c >= 16 && c <= 20) || (c >= 32 && c <= 127));
}

// place must lie in [r.start, r.start + r.length); callers test the bound before they read.
uint8_t CodeAtPlace(const uint8_t* text, const RecordText& r, int32_t place) {
    return text[ReadingPlace(r, place)];
}

bool TextOf(const TextView* view) {
    return view && view->text;
}

// Keeps to >= from, so a reversed pair becomes an empty range at from.
void SetRange(TextView* view, int32_t from, int32_t to) {
    view->selection.from = from;
    view->selection.to = to > from ? to : from;
}

// The codes a line shows, each run drawn left to right in stored order from
// its left edge.
struct LineRun {
    int32_t offset;
    int32_t count;
    int32_t left;
};
struct LineRuns {
    LineRun run[2];
    int n;
};

// The widths are those of the line's style, which must be selected.
LineRuns RunsOfLine(const TextView* view, const LineEntry& line) {
    LineRuns runs{};
    const LineParts parts = PartsOfLine(view->text, line);
    runs.run[runs.n++] = LineRun{int32_t(parts.codes - view->text), line.count, line.x};
    if (line.labelWidth != 0 && parts.label) {
        // Both are passed by address and read back: w goes in as the label's room and n as its
        // count, and the run below uses what SumGlyphWidths leaves in them.
        int32_t w = line.labelWidth, n = parts.labelCount;
        SumGlyphWidths(view->widths, parts.label, &w, &n);
        // In display order the label ends flush at the far right: with x 10, width 100, labelWidth
        // 30 and a measured w of 24, left is 140 - 24 = 116. Otherwise it starts labelWidth before
        // x.
        const int32_t left = (line.flags & kRecordDisplayOrder) ? line.x + line.width + line.labelWidth - w
                                                                : line.x - line.labelWidth;
        runs.run[runs.n++] = LineRun{int32_t(parts.label - view->text), n, left};
    }
    return runs;
}

// Reads view->widths, so the style of the code's line must be in use first; CodeNearPoint sees to
// that.
int32_t CodeWidth(const TextView* view, uint8_t code) {
    int32_t w = kNoAllowance, n = 1;
    SumGlyphWidths(view->widths, &code, &w, &n);
    return w;
}

// The code of the line nearest x: the one drawn under it, else the closest.
int32_t NearestOnLine(const TextView* view, const LineEntry& line, int32_t x) {
    const LineRuns runs = RunsOfLine(view, line);
    int32_t best = -1, bestDistance = INT32_MAX;
    for (int k = 0; k < runs.n; ++k) {
        int32_t left = runs.run[k].left;
        for (int32_t i = 0; i < runs.run[k].count; ++i) {
            const int32_t offset = runs.run[k].offset + i;
            const int32_t w = CodeWidth(view, view->text[offset]);
            // A code without width has no area to hit and does not advance left. A line of nothing
            // else yields -1.
            if (w <= 0) continue;
            // The right edge is exclusive, hence the + 1: for left 10 and w 8, x = 17 gives 0,
            // while x = 18 and x = 9 both give 1. On a tie the strict comparison below keeps the
            // code met first.
            const int32_t distance = x < left ? left - x : x >= left + w ? x - (left + w) + 1 : 0;
            if (distance < bestDistance) {
                best = offset;
                bestDistance = distance;
            }
            left += w;
        }
    }
    return best;
}

// The places [*low, *high] of the codes a line shows; false for a rule or
// a line outside every record.
bool LinePlaces(const TextView* view, const LineEntry& line, RecordText* record, int32_t* low,
                int32_t* high) {
    if (IsRuleRecord(line.flags) || !RecordHolding(view->text, line.offset, record)) return false;
    const LineParts parts = PartsOfLine(view->text, line);
    // Only the extremes are kept, so the result also spans places between label and codes that the
    // line does not draw.
    int32_t lo = INT32_MAX, hi = -1;
    auto take = [&](const uint8_t* codes, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t place = ReadingPlace(*record, int32_t(codes - view->text) + i);
            lo = std::min(lo, place);
            hi = std::max(hi, place);
        }
    };
    take(parts.codes, line.count);
    if (line.labelWidth != 0 && parts.label) take(parts.label, parts.labelCount);
    // No code was taken, so there is no range to report and the outputs stay untouched.
    if (hi < 0) return false;
    *low = lo;
    *high = hi;
    return true;
}

// The stored offset of a line's first (or last) code in reading order.
int32_t LineEndCode(const TextView* view, const LineEntry& line, bool last) {
    RecordText record{};
    int32_t low = 0, high = 0;
    if (!LinePlaces(view, line, &record, &low, &high)) return -1;
    return ReadingPlace(record, last ? high : low);
}

// [lo, hi] includes its end and [from, to) does not: 5..9 meets [9, 12) but not [2, 5). An empty
// selection range meets nothing.
bool Overlaps(int32_t lo, int32_t hi, int32_t from, int32_t to) {
    return from < to && lo < to && hi >= from;
}

// A piece of the selection in its colours.
void PaintSelectedPiece(TextView* view, const SpanPiece& piece) {
    Surface* dc = view->dc;
    const Rect& box = piece.box;
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    const Colour text = view->selection.text, back = view->selection.back;
    // Outside Unicode mode a whole label goes to DrawUnitsColoured, which is handed both colours;
    // other pieces get their background filled first and are then drawn by DrawRun.
    if (piece.wholeLabel && !IsUnicodeMode(TextViewMode(view))) {
        DrawUnitsColoured(dc, TextViewMode(view), piece.codes, piece.count, box.left, box.top, w, h, text,
                          back);
        return;
    }
    BrushHandle brush = dc->CreateSolidBrushHandle(back);
    if (brush) dc->FillRectBrush(box, brush);
    // The surface's colours are shared with other drawing, so the old ones are put back once the
    // run is drawn.
    const Colour oldText = dc->SetTextColour(text);
    const Colour oldBack = dc->SetBackColour(back);
    DrawRun(view, piece.codes, piece.count, box.left, box.top, w, h);
    dc->SetBackColour(oldBack);
    dc->SetTextColour(oldText);
    if (brush) dc->DeleteBrushHandle(brush);
}

}  // namespace

bool NextRecordText(const uint8_t* text, int32_t* position, RecordText* record) {
    if (!text || !position || !record) return false;
    const int32_t p = *position;
    if (p < 0 || p + 2 > kMaxOffset || text[p] == 0) return false;
    // A record is two leading bytes, its codes and a zero. The second byte may itself be zero, so
    // the search starts after it. With codes at 2..4 and the zero at 5, start is 2, length 3 and
    // the next position 6.
    int32_t end = p + 2;
    while (end <= kMaxOffset && text[end] != 0) ++end;
    // No terminator within the offset limit: the walk ends, with position and record unchanged.
    if (end > kMaxOffset) return false;
    *record = RecordText{p + 2, end - (p + 2), text[p], text[p + 1]};
    *position = end + 1;
    return true;
}

bool RecordHolding(const uint8_t* text, int32_t offset, RecordText* record) {
    int32_t position = 0;
    RecordText r{};
    while (NextRecordText(text, &position, &r)) {
        // Records come in rising order, so an offset before this start lies on leading bytes or on
        // the previous terminator and belongs to no record.
        if (offset < r.start) return false;
        if (offset < r.start + r.length) {
            *record = r;
            // A rule record fills *record but still gives false, so callers must test the result
            // before using it.
            return !IsRuleRecord(r.flags);
        }
    }
    return false;
}

bool RecordLabelGap(const uint8_t* text, const RecordText& record, int32_t* labelEnd, int32_t* gapEnd) {
    if (!text || IsRuleRecord(record.flags) || LabelLevel(record.second) == 0 || record.length == 0)
        return false;
    const int32_t end = record.start + record.length;
    // A record that starts with a space continues the paragraph before: no label.
    if (CodeAtPlace(text, record, record.start) == kSpace) return false;
    // p and q are places, not stored offsets. For "12 abc" starting at 2, labelEnd becomes 4 and
    // gapEnd 5; without a space both end at the record's end.
    int32_t p = record.start;
    while (p < end && CodeAtPlace(text, record, p) != kSpace) ++p;
    int32_t q = p;
    while (q < end && CodeAtPlace(text, record, q) == kSpace) ++q;
    *labelEnd = p;
    *gapEnd = q;
    return true;
}

void ClearSelection(TextView* view) {
    if (view) view->selection.from = view->selection.to = 0;
}

bool SelectCodes(TextView* view, int32_t a, int32_t b) {
    if (!TextOf(view)) return false;
    RecordText ra{}, rb{};
    if (!RecordHolding(view->text, a, &ra) || !RecordHolding(view->text, b, &rb)) return false;
    int32_t pa = ReadingPlace(ra, a), pb = ReadingPlace(rb, b);
    // The records swap along with the places, because the widening below is bounded by the record
    // of each end.
    if (pb < pa) {
        std::swap(pa, pb);
        std::swap(ra, rb);
    }
    // Whole clusters: back from a point to its letter, on over the points
    // that follow the last letter.
    while (pa > ra.start && ZeroWidth(CodeAtPlace(view->text, ra, pa))) --pa;
    int32_t to = pb + 1;
    while (to < rb.start + rb.length && ZeroWidth(CodeAtPlace(view->text, rb, to))) ++to;
    SetRange(view, pa, to);
    return true;
}

bool SelectWord(TextView* view, int32_t offset) {
    if (!TextOf(view)) return false;
    RecordText r{};
    if (!RecordHolding(view->text, offset, &r)) return false;
    int32_t from = ReadingPlace(r, offset);
    // On a space there is no word: the call fails and the old selection stays.
    if (CodeAtPlace(view->text, r, from) == kSpace) return false;
    int32_t to = from + 1;
    while (from > r.start && CodeAtPlace(view->text, r, from - 1) != kSpace) --from;
    while (to < r.start + r.length && CodeAtPlace(view->text, r, to) != kSpace) ++to;
    SetRange(view, from, to);
    return true;
}

bool SelectParagraph(TextView* view, int32_t offset) {
    if (!TextOf(view)) return false;
    RecordText r{};
    if (!RecordHolding(view->text, offset, &r)) return false;
    SetRange(view, r.start, r.start + r.length);
    return true;
}

bool SelectAll(TextView* view) {
    if (!TextOf(view)) return false;
    int32_t position = 0, from = -1, to = 0;
    RecordText r{};
    while (NextRecordText(view->text, &position, &r)) {
        // Empty records have nothing to select and must not set either end. The range may run over
        // the bytes between records, since SelectionInRecord clips it per record.
        if (r.length == 0) continue;
        if (from < 0) from = r.start;
        to = r.start + r.length;
    }
    if (from < 0) return false;
    SetRange(view, from, to);
    return true;
}

bool SelectionInRecord(const TextView* view, const RecordText& record, int32_t* start, int32_t* end) {
    if (!HasSelection(view) || IsRuleRecord(record.flags)) return false;
    const int32_t from = std::max(view->selection.from, record.start);
    const int32_t to = std::min(view->selection.to, record.start + record.length);
    if (to <= from) return false;
    // The last selected place is to - 1, and the mapping may reverse the order, hence min and max.
    // If places 2..11 were mirrored, [3, 6) would map to offsets 10 and 8, giving [8, 11).
    const int32_t a = ReadingPlace(record, from), b = ReadingPlace(record, to - 1);
    *start = std::min(a, b);
    *end = std::max(a, b) + 1;
    return true;
}

int32_t CodeNearPoint(TextView* view, int32_t x, int32_t y) {
    if (!TextOf(view) || !view->lines || !view->dc) return -1;
    LineStyle style(view);
    const LineEntry* previous = nullptr;
    for (ShownLines shown(view); shown.Valid(); shown.Next()) {
        const LineEntry& line = shown.Line();
        if (y < shown.Y()) {
            // Above the first line, or in the gap before this one.
            return previous ? LineEndCode(view, *previous, true) : LineEndCode(view, line, false);
        }
        if (y < shown.Y() + line.height) {
            if (IsRuleRecord(line.flags)) return -1;
            // The widths NearestOnLine reads belong to the selected style, so this must come
            // first.
            style.Use(line);
            return NearestOnLine(view, line, x);
        }
        // Rules are passed over, so a point in the gap after one resolves to the last text line
        // above it.
        if (!IsRuleRecord(line.flags)) previous = &line;
    }
    return previous ? LineEndCode(view, *previous, true) : -1;
}

void PaintSelection(TextView* view) {
    if (!HasSelection(view) || !view->lines || !view->dc) return;
    LineStyle style(view);
    const int32_t from = view->selection.from, to = view->selection.to;
    for (ShownLines shown(view); shown.Valid(); shown.Next()) {
        const LineEntry& line = shown.Line();
        RecordText record{};
        int32_t low = 0, high = 0;
        // SelectionInRecord answers for the whole record, which may span several lines, so this
        // test drops lines the selection does not reach. It compares places; start and end below
        // are stored offsets.
        if (!LinePlaces(view, line, &record, &low, &high) || !Overlaps(low, high, from, to)) continue;
        int32_t start = 0, end = 0;
        if (!SelectionInRecord(view, record, &start, &end)) continue;
        style.Use(line);
        SpanPiece pieces[kMaxLinePieces];
        const int n = LinePieces(view, line, shown.Y(), start, end, pieces);
        for (int k = 0; k < n; ++k) {
            const SpanPiece& piece = pieces[k];
            if (piece.wholeLabel) {
                // Taken whole, but only when the selection holds some of it.
                const int32_t first = int32_t(piece.codes - view->text);
                if (end <= first || start >= first + piece.count) continue;
            }
            PaintSelectedPiece(view, piece);
        }
    }
}

Rect SelectionChangeBand(TextView* view, int32_t from, int32_t to) {
    Rect band{0, 0, 0, 0};
    if (!TextOf(view) || !view->lines) return band;
    // from and to are the former selection, so call this after the view holds the new one.
    const int32_t nowFrom = view->selection.from, nowTo = view->selection.to;
    const bool had = to > from, has = nowTo > nowFrom;
    // The places painted differently: the whole of either when the other is
    // empty, else the ranges between the two starts and the two ends.
    int32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    if (had != has) {
        a0 = had ? from : nowFrom;
        a1 = had ? to : nowTo;
    } else if (has) {
        // Going from [10, 20) to [10, 25) leaves the first range empty and makes the second [20,
        // 25). For ranges far apart the two also cover the places between them, which only
        // enlarges the band.
        a0 = std::min(from, nowFrom);
        a1 = std::max(from, nowFrom);
        b0 = std::min(to, nowTo);
        b1 = std::max(to, nowTo);
    }
    bool any = false;
    for (ShownLines shown(view); shown.Valid(); shown.Next()) {
        const LineEntry& line = shown.Line();
        RecordText record{};
        int32_t low = 0, high = 0;
        if (!LinePlaces(view, line, &record, &low, &high)) continue;
        if (!Overlaps(low, high, a0, a1) && !Overlaps(low, high, b0, b1)) continue;
        const int32_t top = shown.Y(), bottom = shown.Y() + line.height;
        if (!any) {
            // The band takes the view's full width and grows to include untouched lines between
            // the changed ones; it stays all zero when no shown line changes.
            band = Rect{view->left, top, view->left + view->width, bottom};
            any = true;
        } else {
            band.top = std::min(band.top, top);
            band.bottom = std::max(band.bottom, bottom);
        }
    }
    return band;
}
