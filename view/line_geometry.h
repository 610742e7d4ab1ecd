// Where a view's lines are: the rows they take, the stored codes each shows
// (a hanging label included), the line at a row or under a point, the row
// that shows an offset and the rectangles a span covers. Everything outside
// view/ asks these questions here instead of walking the line array.
#pragma once
#include <cstdint>

#include "view/text_view.h"

// Selects a line's style for its glyph table and puts the font back after.
class LineStyle {
public:
    explicit LineStyle(TextView* view) : view_(view) {}
    LineStyle(const LineStyle&) = delete;
    LineStyle& operator=(const LineStyle&) = delete;
    ~LineStyle() {
        if (selected_ && previous_) view_->dc->SelectFontHandle(previous_);
    }
    void Use(const LineEntry& line) {
        if (selected_ && (line.flags & kRecordStyleMask) == (style_ & kRecordStyleMask)) return;
        FontHandle previous = SelectStyle(view_, line.flags);
        if (!selected_) previous_ = previous;
        selected_ = true;
        style_ = line.flags;
    }

private:
    TextView* view_;
    FontHandle previous_ = nullptr;
    bool selected_ = false;
    uint32_t style_ = 0;
};

// The codes a line draws: its counted codes, and its label (labelCount 0
// without one).
struct LineParts {
    const uint8_t* codes;
    const uint8_t* label;
    int32_t labelCount;
};
LineParts PartsOfLine(const uint8_t* text, const LineEntry& line);

// Rows a line takes: 2 when a blank row follows it.
inline int LineRows(const LineEntry& line) {
    return (line.flags & kRecordBlankRowAfter) ? 2 : 1;
}

// The row painting shows at the top: firstRow, or the last page when a
// shorter text left firstRow past the end.
int32_t TopRow(const TextView* view);

// The line a row shows. A row that is the blank row after a line shows the
// next line one row lower (onBlankRow). line is lineCount past the lines.
struct RowPlace {
    int32_t line;
    bool onBlankRow;
};
RowPlace LineAtRow(const TextView* view, int32_t row);
// Whether the view has a line at index line.
bool HasLine(const TextView* view, int32_t line);
// The row a line starts at (the rows of every line when line is lineCount).
int32_t RowOfLine(const TextView* view, int32_t line);
// The line shown at the top (TopRow's), lineCount when none is.
int32_t TopLine(const TextView* view);

// The stored codes a line shows. A labelled first line shows its label too:
// in display order the stored text's last word, after the counted codes; in
// reading order the first word, before them. A line without a label counts
// the offset just past its codes as its own, as a caret after it would be.
struct LineSpan {
    int32_t first;  // the lowest stored offset shown
    int32_t last;   // the highest (inclusive)
    int32_t count;  // the counted codes (the label excluded); 0 for a rule
    bool rule;
    bool labelled;
    bool displayOrder;
};
// False for an index outside the lines (or a view without lines or text).
bool SpanOfLine(const TextView* view, int32_t line, LineSpan* span);
// The first line that shows offset (a rule only at its own offset), -1 when none does.
int32_t LineShowing(const TextView* view, int32_t offset);
// The row of that line, -1 when no line shows offset.
int32_t RowShowing(const TextView* view, int32_t offset);
// The stored offset of the top line's first code in reading order, its
// label included: what stays at the top when the lines are made again.
// -1 without a line at the top.
int32_t TopLineAnchor(const TextView* view);

// Stores the top row (0..65535); painting pulls a row past the end back.
void SetTopRow(TextView* view, int32_t row);
// Lays the view's own text out again and scrolls so that the line showing
// its old top line's first code is at the top (or the last page). The
// layout's result.
int RelayoutKeepingTopLine(TextView* view);

// The width of display-order codes in the glyph table of the style selected
// last (no allowance: every code counts).
int32_t RunWidth(const TextView* view, const uint8_t* codes, int32_t count);

// One piece of a span on one line: codes drawn in box. A display-order label
// is taken whole when its line has a part of the span (wholeLabel).
struct SpanPiece {
    const uint8_t* codes;
    int32_t count;
    Rect box;  // the line's height; x from the glyph table of the line's style
    bool wholeLabel;
};
constexpr int kMaxLinePieces = 2;
// The pieces of [start, end) on a line drawn at y, with the line's style
// selected; the count of pieces (0 when the line holds none of the span).
int LinePieces(TextView* view, const LineEntry& line, int32_t y, int32_t start, int32_t end,
               SpanPiece out[kMaxLinePieces]);
// The part of [start, end) in the run of count codes drawn from x at y, with
// the run's style selected; false when the run holds none of it.
bool RunPiece(const TextView* view, const uint8_t* run, int32_t count, int32_t x, int32_t y, int32_t height,
              int32_t start, int32_t end, SpanPiece* piece);
// The rectangles [start, end) covers on the lines shown, top down, at most
// most of them; their count. The font selected is put back.
int SpanRects(TextView* view, int32_t start, int32_t end, Rect* out, int most);
// The stored offset of the code drawn under (x, y), -1 where no code is.
// Codes are found by the glyph table of their line's style, left to right
// in stored order; the font selected is put back.
int32_t CodeAtPoint(TextView* view, int32_t x, int32_t y);

// The lines a paint shows, top down, while a whole line still fits.
class ShownLines {
public:
    // From the top row (TopRow's), as the screen shows them.
    explicit ShownLines(const TextView* view);
    // From line at the view's top, as a printed page starts.
    ShownLines(const TextView* view, int32_t line);
    bool Valid() const { return line_ && line_->flags != 0 && room_ >= static_cast<int32_t>(line_->height); }
    const LineEntry& Line() const { return *line_; }
    int32_t Index() const { return index_; }
    int32_t Y() const { return y_; }
    // Rows painted so far, blank rows included.
    int32_t Rows() const { return rows_; }
    void Next() {
        const int32_t h = line_->height;
        const int32_t rows = LineRows(*line_);
        y_ += h * rows;
        room_ -= h * rows;
        rows_ += rows;
        ++line_;
        ++index_;
    }

private:
    const LineEntry* line_ = nullptr;  // null without lines
    int32_t index_;
    int32_t y_;
    int32_t room_;
    int32_t rows_ = 0;
};
