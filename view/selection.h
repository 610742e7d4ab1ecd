// A passage selected in one pane, in reading order. A place is a stored
// offset seen in reading order: inside a record stored in display order the
// offsets run backwards, so there the place of offset o is the offset at the
// mirrored position of the record's text; in a record stored in reading order
// the place is the offset itself. Records follow one another in the article,
// so places rise in reading order through the whole article and a selection
// is one range of them, whatever the lines and paragraphs it crosses.
#pragma once
#include <cstdint>

#include "view/text_view.h"

// A record's text in a decoded article.
struct RecordText {
    int32_t start;   // offset of the first text byte
    int32_t length;  // text bytes
    uint8_t flags;
    uint8_t second;
};
// Walks the records from *position (0 for the first): false at the end
// flags byte or past the 16-bit offsets lines can hold.
bool NextRecordText(const uint8_t* text, int32_t* position, RecordText* record);
// The record whose text holds offset; false when none does.
bool RecordHolding(const uint8_t* text, int32_t offset, RecordText* record);

// The place of a stored offset of record, and, the map being its own
// inverse, the stored offset of a place.
inline int32_t ReadingPlace(const RecordText& record, int32_t offset) {
    return (record.flags & kRecordDisplayOrder) ? 2 * record.start + record.length - 1 - offset : offset;
}
// A record's own label, the first word in reading order, with the spaces
// after it: [labelEnd, gapEnd) in places. False for a record without one.
bool RecordLabelGap(const uint8_t* text, const RecordText& record, int32_t* labelEnd, int32_t* gapEnd);

inline bool HasSelection(const TextView* view) {
    return view && view->selection.to > view->selection.from;
}
void ClearSelection(TextView* view);
// Selects the clusters (a letter with its points) from the code at stored
// offset a to the one at b, either way round; false (nothing changed) when
// either is no code of the text.
bool SelectCodes(TextView* view, int32_t a, int32_t b);
// The word (the codes between spaces) or the paragraph holding the code at
// offset; false when there is none.
bool SelectWord(TextView* view, int32_t offset);
bool SelectParagraph(TextView* view, int32_t offset);
// The whole article; false without text.
bool SelectAll(TextView* view);
// The stored codes [*start, *end) of record that the selection holds; false
// when it holds none of them.
bool SelectionInRecord(const TextView* view, const RecordText& record, int32_t* start, int32_t* end);

// The code a drag at (x, y) reaches: the one under the point or nearest it on
// its line, the last in reading order of the line above a gap between lines,
// the top line's first above the lines and the last line's last below them.
// -1 over a rule or without lines.
int32_t CodeNearPoint(TextView* view, int32_t x, int32_t y);

// Paints the selection on the lines shown, in its colours: every piece of
// text it holds, a hanging label when it holds any of it. The font selected
// is put back.
void PaintSelection(TextView* view);
// The band of the pane's shown lines whose painting differs between the
// selection [from, to) and the view's: the pane's width, the lines' height;
// an empty rect when none does.
Rect SelectionChangeBand(TextView* view, int32_t from, int32_t to);
