// Painting the index tree, its markers, scrolling by whole lines and hit-testing.
#include <algorithm>

#include "index/index_view.h"

namespace {

constexpr int kFirstTableCode = 16;
constexpr int kLastTableCode = 127;

bool Shown(const IndexLine& line) {
    return (line.flags & kEntryShown) != 0;
}

// A glyph's advance in the selected font, as the layout measured it; codes
// outside the table have none.
int32_t GlyphAdvance(const GlyphWidths* widths, uint8_t code) {
    if (!widths || code < kFirstTableCode || code > kLastTableCode) return 0;
    return widths->width[code - kFirstTableCode];
}

// Gives nothing unless the view's selected font is also the surface's current one, since measuring
// uses the surface. The result is kept in the font's node and measured again only when the node's
// font differs from the one it was measured for.
PointInk* SelectedInk(IndexView* view) {
    IndexFontNode* node = view->selected;
    if (!node || !node->font || view->dc->CurrentFont() != node->font) return nullptr;
    if (node->ink.font != node->font) MeasurePointInk(view->dc, node->font, &node->ink);
    return &node->ink;
}

// Display-order codes centred in the box, through the panes' glyph painter.
void DrawCentredGlyphs(IndexView* view, const uint8_t* codes, int count, int32_t x, int32_t y, int32_t width,
                       int32_t height) {
    const GlyphWidths* widths = SelectedIndexWidths(view);
    int32_t total = 0;
    for (int i = 0; i < count; ++i) total += GlyphAdvance(widths, codes[i]);
    // With width 100 and total 80 the text runs from x + 10 to x + 90. A total wider than the box
    // makes the offset negative, so the text overhangs both sides.
    const int32_t right = x + (width - total) / 2 + total;
    DrawGlyphs(view->dc, widths, SelectedInk(view), codes, count, Rect{right - total, y, right, y + height},
               ClipSpan{view->left, view->left + view->width});
}

void DrawLineText(IndexView* view, const IndexLine& line, int32_t y) {
    const uint8_t* codes = view->data + line.textOffset;
    if (IsUnicodeMode(view->mode)) {
        DrawCentredGlyphs(view, codes, line.length, line.x, y, line.extent, line.height);
        return;
    }
    // Legacy fonts: single-byte units that no bidirectional layout touches.
    int32_t extra = 0;
    const char16_t* units = MapToDisplay(codes, line.length, view->mode, &view->units, &extra);
    if (!units) return;
    Rect box{line.x, y, line.x + line.extent, y + line.height};
    view->dc->DrawTextUnits(units, line.length + extra, &box, kDtCentredRun);
}

}  // namespace

int ScrollStartLine(const IndexView* view) {
    int i = 0;
    int passed = 0;
    while (passed < view->firstShown && i < view->lineCount) {
        if (Shown(view->lines[i])) ++passed;
        ++i;
    }
    return i;
}

void DrawMarker(IndexView* view, const IndexLine& line, int32_t y) {
    if (!view) return;
    BitmapHandle bitmap = view->markers.page;
    if (IsGroupId(line.id)) bitmap = (line.flags & kEntryOpen) ? view->markers.open : view->markers.closed;
    if (!bitmap) return;
    const int32_t dy = std::max<int32_t>(0, (line.height - kMarkerSize) / 2);
    view->dc->BlitBitmap(bitmap, line.x + line.extent + kMarkerGap, y + dy, kMarkerSize, kMarkerSize);
}

int PaintIndex(IndexView* view, bool erase) {
    if (!view || !view->data || !view->lines) return -1;
    Surface* dc = view->dc;
    view->paintedCount = 0;
    ++view->paintSerial;
    // Closing groups can leave firstShown beyond the shown lines; the walk would then reach the
    // end of the list and paint nothing.
    if (view->firstShown > view->shownCount) view->firstShown = view->maxFirst;

    int i = ScrollStartLine(view);
    const Colour oldColour = dc->GetTextColour();
    uint8_t style = i < view->lineCount ? view->lines[i].flags & kEntryStyleMask : kEntryPlain;
    // The 0x100 bit makes the selection set the text colour too. Only this first call's result is
    // kept, because later selections in the loop would return one of the tree's own fonts instead
    // of the caller's.
    FontHandle oldFont = SelectIndexFont(view, style | 0x100u);
    // Glyphs are drawn one by one: an opaque cell would wipe the point drawn
    // over its neighbour.
    const int oldMode = dc->SetBackMode(kBkTransparent);
    if (erase)
        dc->FillRectStock(Rect{view->left, view->top, view->left + view->width, view->top + view->height},
                          kWhiteBrush);

    int32_t y = view->top;
    int32_t budget = view->height;
    bool firstPainted = true;
    for (; i < view->lineCount; ++i) {
        const IndexLine& line = view->lines[i];
        if (!Shown(line)) continue;
        if (budget < line.height) break;  // never a line cut at the bottom
        if ((line.flags & kEntryStyleMask) != style) {
            style = line.flags & kEntryStyleMask;
            SelectIndexFont(view, style | 0x100u);
        }
        // A wrapped entry carries its marker on its first line. When that line is scrolled off the
        // top, the first painted line gets the marker instead, so the entry still shows whether it
        // is open.
        if (firstPainted || !line.continuation) DrawMarker(view, line, y);
        DrawLineText(view, line, y);
        firstPainted = false;
        y += line.height;
        budget -= line.height;
        ++view->paintedCount;
    }

    if (oldMode) dc->SetBackMode(oldMode);
    if (oldFont) dc->SelectFontHandle(oldFont);
    dc->SetTextColour(oldColour);
    return 0;
}

// With redraw 0 only the position moves; 1 paints only when it changed; other values always paint.
// Returns 1 when nothing was painted, otherwise PaintIndex's result.
int ScrollIndex(IndexView* view, int32_t delta, int redraw, bool clamp) {
    if (!view) return -1;
    int64_t n = int64_t(view->firstShown) + delta;
    // With maxFirst 6 and shownCount 10, a target of 8 becomes 6 under clamp but stays 8 without
    // it, leaving room below the last line. A target of 12 becomes 6 either way.
    if (n < 0)
        n = 0;
    else if (clamp || n > view->shownCount)
        n = std::min<int64_t>(n, view->maxFirst);
    if (redraw == 1 && n == view->firstShown) return 1;
    view->firstShown = static_cast<uint16_t>(n);
    if (redraw) return PaintIndex(view, true);
    return 1;
}

// Returns the article number for a chapter, ToggleGroup's result for a group, NoLine below the
// last painted line, and 0 elsewhere. A hit on a group has already changed and repainted the tree
// on return.
int32_t HitTestIndex(IndexView* view, int32_t x, int32_t y) {
    if (!view || !view->data || !view->lines) return 0;
    if (x < view->left || int64_t(x) > int64_t(view->left) + view->width) return 0;
    if (y < view->top || int64_t(y) > int64_t(view->top) + view->height) return 0;
    int i = ScrollStartLine(view);
    int64_t bottom = view->top;
    int32_t budget = view->height;
    for (;; ++i) {
        if (i >= view->lineCount) return NoLine;
        const IndexLine& line = view->lines[i];
        if (!Shown(line)) continue;
        // Must stop where PaintIndex stops, or a click in the blank strip at the bottom would hit
        // a line that was not painted.
        if (budget < line.height) return NoLine;
        bottom += line.height;
        budget -= line.height;
        if (y <= bottom) break;
    }
    const IndexLine& line = view->lines[i];
    const int64_t textRight = int64_t(line.x) + line.extent;
    if (x >= line.x && x <= textRight + kMarkerGap + kMarkerSize) {
        if (IsChapterId(line.id)) return line.id & kIndexNumberMask;
        return ToggleGroup(view, i);
    }
    // A group also answers to clicks beyond its marker, up to the right edge of the area; a
    // chapter does not.
    if (IsGroupId(line.id) && x > textRight) return ToggleGroup(view, i);
    return 0;
}
