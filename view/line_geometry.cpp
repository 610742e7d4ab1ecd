/*
 * Converts between rows, lines, text offsets and points for a view that has been laid out, by
 * walking its line entries up to the one whose flags are 0. Rows count the blank ones after lines,
 * so a row and a line index differ; LineAtRow and RowOfLine translate. PartsOfLine splits a line
 * into label and codes, and the span, piece and hit functions build on that split. Widths depend
 * on the line's style: SpanRects and CodeAtPoint apply it before measuring, while RunPiece and
 * LinePieces rely on their caller to have done so.
 */
#include "view/line_geometry.h"

namespace {

constexpr uint8_t kSpace = 0x20;
// Given as the allowance where the count, not the width, is meant to end the sum.
constexpr int32_t kNoAllowance = 0x7FFF;

bool HasLines(const TextView* view) {
    return view && view->lines;
}

// The code of codes[0, count) under x, the run's right end at right: -1 when
// none is. Codes are placed from the right end leftward, as the glyph
// painter puts them down; zero-width codes go with their letter.
int32_t CodeUnder(const GlyphWidths* widths, const uint8_t* codes, int32_t count, int32_t right, int32_t x) {
    if (!widths || !codes) return -1;
    for (int32_t i = count - 1; i >= 0; --i) {
        int32_t w = kNoAllowance, n = 1;
        SumGlyphWidths(widths, codes + i, &w, &n);
        // With right at 100 and widths 8 then 10, the last code holds 90 to 99 and the one before
        // it 82 to 89. A zero-width code is passed over, so the point goes to a letter.
        if (w > 0 && x >= right - w && x < right) return i;
        right -= w;
    }
    return -1;
}

}  // namespace

LineParts PartsOfLine(const uint8_t* text, const LineEntry& line) {
    const uint8_t* codes = text + line.offset;
    if (line.labelWidth == 0 || IsRuleRecord(line.flags)) return LineParts{codes, nullptr, 0};
    // For a stored "world hello 1." with 11 counted codes, the scan starts at the space after them
    // and finds "1.". The label then runs to the record's NUL.
    if (line.flags & kRecordDisplayOrder) {
        // The stored text's last word, after the counted codes and the spaces
        // that follow them.
        const uint8_t* label = codes + line.count;
        while (*label != 0 && *label != kSpace) ++label;
        while (*label == kSpace) ++label;
        int32_t n = 0;
        while (label[n] != 0) ++n;
        return LineParts{codes, label, n};
    }
    // Reading order: the label runs from the line's offset to the first
    // space, the counted codes start after it and its spaces.
    int32_t n = 0;
    while (codes[n] != 0 && codes[n] != kSpace) ++n;
    // For "1. Hello" the label is 2 codes long and the text starts at H; line.count counts from
    // there, not from line.offset.
    const uint8_t* after = codes + n;
    while (*after == kSpace) ++after;
    return LineParts{after, codes, n};
}

int32_t TopRow(const TextView* view) {
    if (!view) return 0;
    // A first row beyond the row count, as a layout into fewer rows can leave, is read as the last
    // page's start; firstRow itself is not changed.
    return view->firstRow > view->rowCount ? view->lastPageStart : view->firstRow;
}

RowPlace LineAtRow(const TextView* view, int32_t row) {
    if (!HasLines(view)) return RowPlace{0, false};
    int32_t rows = 0;
    int32_t i = 0;
    while (rows < row && view->lines[i].flags != 0) {
        rows += LineRows(view->lines[i]);
        ++i;
    }
    return RowPlace{i, rows > row};
}

bool HasLine(const TextView* view, int32_t line) {
    return HasLines(view) && line >= 0 && line < view->lineCount && view->lines[line].flags != 0;
}

int32_t RowOfLine(const TextView* view, int32_t line) {
    if (!HasLines(view)) return 0;
    int32_t rows = 0;
    for (int32_t i = 0; i < line && view->lines[i].flags != 0; ++i) rows += LineRows(view->lines[i]);
    return rows;
}

int32_t TopLine(const TextView* view) {
    return LineAtRow(view, TopRow(view)).line;
}

// Both ends of the span are inclusive. On false, *span is left untouched.
bool SpanOfLine(const TextView* view, int32_t line, LineSpan* span) {
    if (!HasLines(view) || !view->text || !span || line < 0 || line >= view->lineCount) return false;
    const LineEntry& entry = view->lines[line];
    if (entry.flags == 0) return false;
    const LineParts parts = PartsOfLine(view->text, entry);
    span->rule = IsRuleRecord(entry.flags);
    span->labelled = !span->rule && entry.labelWidth != 0;
    span->displayOrder = (entry.flags & kRecordDisplayOrder) != 0;
    span->first = entry.offset;
    span->count = entry.count;
    if (span->rule) {
        span->last = entry.offset;
    } else if (!span->labelled) {
        // One past the codes, so the space or NUL that follows belongs to the line too: offset 10
        // with 5 codes spans 10 to 15.
        span->last = int32_t(entry.offset) + entry.count;
    } else if (span->displayOrder) {
        // The label runs to the record's end, its trailing spaces included.
        const uint8_t* end = parts.label + parts.labelCount;
        while (*end != 0) ++end;
        span->last = int32_t(end - view->text) - 1;
    } else {
        span->last = int32_t(parts.codes - view->text) + entry.count;
    }
    return true;
}

int32_t LineShowing(const TextView* view, int32_t offset) {
    if (!HasLines(view) || !view->text) return -1;
    LineSpan span{};
    // After a break at a hyphen, two neighbouring lines can share an offset; the earlier line
    // wins.
    for (int32_t i = 0; SpanOfLine(view, i, &span); ++i)
        if (span.first <= offset && offset <= span.last) return i;
    return -1;
}

int32_t RowShowing(const TextView* view, int32_t offset) {
    const int32_t line = LineShowing(view, offset);
    return line < 0 ? -1 : RowOfLine(view, line);
}

int32_t TopLineAnchor(const TextView* view) {
    LineSpan span{};
    const int32_t top = TopLine(view);
    if (!SpanOfLine(view, top, &span)) return -1;
    if (span.rule || !span.displayOrder) return span.first;
    if (span.labelled) return span.last;
    const LineEntry& line = view->lines[top];
    // Display-order text is stored back to front, so the code read first is the last one: offset
    // 40 with 12 codes gives 51. Offset 52 could belong to the line before as well, and the view
    // would come back one line too high.
    return line.count > 0 ? int32_t(line.offset) + line.count - 1 : line.offset;
}

void SetTopRow(TextView* view, int32_t row) {
    if (!view) return;
    view->firstRow = static_cast<uint16_t>(row < 0 ? 0 : row > 0xFFFF ? 0xFFFF : row);
}

int RelayoutKeepingTopLine(TextView* view) {
    if (!view) return kLayoutNoView;
    // Taken before the layout, which overwrites the line entries it is found from.
    const int32_t anchor = TopLineAnchor(view);
    const int result = LayoutText(view, view->text, false);
    if (result == kLayoutDone && anchor >= 0) ScrollToOffset(view, anchor);
    return result;
}

int32_t RunWidth(const TextView* view, const uint8_t* codes, int32_t count) {
    int32_t width = 0x7FFFFFF, n = count;
    SumGlyphWidths(view ? view->widths : nullptr, codes, &width, &n);
    return width;
}

bool RunPiece(const TextView* view, const uint8_t* run, int32_t count, int32_t x, int32_t y, int32_t height,
              int32_t start, int32_t end, SpanPiece* piece) {
    if (!view || !view->text || !run || !piece) return false;
    // Offsets, not pointers: the span may lie anywhere relative to the run.
    const int64_t runOffset = run - view->text;
    // The number of codes to skip. For a run of 10 at offset 100 and a span from 103 to 107, k is
    // 3: x moves right by three codes' widths, 7 codes remain, and the end cuts them to 4. A
    // negative k means the span began earlier, so nothing is skipped.
    const int64_t k = start - runOffset;
    if (k > count) return false;  // the span starts after the run
    if (k >= 0) {
        int32_t w = kNoAllowance;
        int32_t n = static_cast<int32_t>(k);
        SumGlyphWidths(view->widths, run, &w, &n);
        x += w;
        run += k;
        count -= static_cast<int32_t>(k);
    }
    const int64_t before = end - (run - view->text);
    if (count > before) count = static_cast<int32_t>(before);
    if (count <= 0) return false;
    int32_t w = kNoAllowance;
    int32_t n = count;
    SumGlyphWidths(view->widths, run, &w, &n);
    *piece = SpanPiece{run, count, Rect{x, y, x + w, y + height}, false};
    return true;
}

int LinePieces(TextView* view, const LineEntry& line, int32_t y, int32_t start, int32_t end,
               SpanPiece out[kMaxLinePieces]) {
    if (!view || !view->text || !view->lines || IsRuleRecord(line.flags)) return 0;
    LineSpan span{};
    // The index comes from the entry's address, so line must be an element of view->lines, not a
    // copy.
    if (!SpanOfLine(view, int32_t(&line - view->lines), &span)) return 0;
    if (end < span.first || start > span.last) return 0;
    const LineParts parts = PartsOfLine(view->text, line);
    const int32_t h = line.height;
    const int32_t x = line.x;
    int n = 0;
    // A display-order label is not cut to the span: it is put out as one piece as soon as the span
    // touches the line.
    if (line.labelWidth != 0 && span.displayOrder) {
        int32_t w = line.labelWidth;
        int32_t count = parts.labelCount;
        SumGlyphWidths(view->widths, parts.label, &w, &count);
        // The label ends at the right edge of its column: with x 100, width 200, column 30 and a
        // label 18 wide, it runs from 312 to 330.
        const int32_t left = x + line.width + line.labelWidth - w;
        out[n++] = SpanPiece{parts.label, count, Rect{left, y, left + w, y + h}, true};
    } else if (line.labelWidth != 0) {
        if (RunPiece(view, parts.label, parts.labelCount, x - line.labelWidth, y, h, start, end, &out[n]))
            ++n;
    }
    if (RunPiece(view, parts.codes, line.count, x, y, h, start, end, &out[n])) ++n;
    return n;
}

int SpanRects(TextView* view, int32_t start, int32_t end, Rect* out, int most) {
    if (!view || !view->text || !view->lines || !view->dc || !out) return 0;
    LineStyle style(view);
    int n = 0;
    for (ShownLines shown(view); shown.Valid() && n < most; shown.Next()) {
        if (IsRuleRecord(shown.Line().flags)) continue;
        // Must come before LinePieces, which measures with the widths of the style in use.
        style.Use(shown.Line());
        SpanPiece pieces[kMaxLinePieces];
        const int count = LinePieces(view, shown.Line(), shown.Y(), start, end, pieces);
        for (int k = 0; k < count && n < most; ++k) out[n++] = pieces[k].box;
    }
    return n;
}

int32_t CodeAtPoint(TextView* view, int32_t x, int32_t y) {
    if (!view || !view->text || !view->lines || !view->dc) return -1;
    if (x < view->left || x >= view->left + view->width) return -1;
    for (ShownLines shown(view); shown.Valid(); shown.Next()) {
        const LineEntry& line = shown.Line();
        // Lines come in descending order down the view, so a point above this one lies in a blank
        // row or above the first line, and no later line can hold it.
        if (y < shown.Y()) return -1;
        if (y >= shown.Y() + line.height) continue;
        if (IsRuleRecord(line.flags)) return -1;
        LineStyle style(view);
        style.Use(line);
        const LineParts parts = PartsOfLine(view->text, line);
        int32_t i = CodeUnder(view->widths, parts.codes, line.count, line.x + line.width, x);
        if (i >= 0) return int32_t(parts.codes - view->text) + i;
        if (line.labelWidth == 0) return -1;
        int32_t w = line.labelWidth, count = parts.labelCount;
        SumGlyphWidths(view->widths, parts.label, &w, &count);
        // The label's right end. In reading order the label starts at its column's left edge: with
        // x 130, column 30 and a label 18 wide, that is 118.
        const int32_t right = (line.flags & kRecordDisplayOrder) ? line.x + line.width + line.labelWidth
                                                                 : line.x - line.labelWidth + w;
        i = CodeUnder(view->widths, parts.label, count, right, x);
        return i >= 0 ? int32_t(parts.label - view->text) + i : -1;
    }
    return -1;
}

ShownLines::ShownLines(const TextView* view) : index_(0), y_(0), room_(0) {
    if (!HasLines(view)) return;
    const RowPlace top = LineAtRow(view, TopRow(view));
    index_ = top.line;
    line_ = view->lines + index_;
    y_ = view->top;
    room_ = view->height;
    if (top.onBlankRow) {
        // The blank row after the line before: the line comes one row lower.
        const int32_t blank = line_->height;
        y_ += blank;
        // room_ is the height left below y_, so it shrinks by as much as y_ grows.
        room_ -= blank;
    }
}

ShownLines::ShownLines(const TextView* view, int32_t line) : index_(0), y_(0), room_(0) {
    if (!HasLines(view)) return;
    // lineCount itself is allowed: its entry is the zeroed one that ends the list, and the array
    // has room for it.
    index_ = line < 0 ? 0 : line > view->lineCount ? view->lineCount : line;
    line_ = view->lines + index_;
    y_ = view->top;
    room_ = view->height;
}
