// Painting a laid-out view, scrolling it by rows, and the search highlight.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "store/char_code.h"
#include "view/text_view.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kFirstPointCode = 21;  // hiriq .. hataf segol: drawn over the glyph before
constexpr uint8_t kLastPointCode = 30;
constexpr uint8_t kHolamCode = 31;  // sits at the left edge of the glyph before
constexpr int kHolamCell = 3;
constexpr char16_t kHolamUnit = 0x05B9;
constexpr int32_t kNoAllowance = 0x7FFF;

bool UnicodeMode(const TextView* view) {
    return view->font.displayBase == kDisplayBaseUnicode;
}

int RowsOf(const LineEntry* line) {
    return (line->flags & kRecordBlankRowAfter) ? 2 : 1;
}

// The style a paint starts with: the first line's, or plain for a rule (and
// for an empty list, which draws nothing).
uint32_t StartStyle(const LineEntry* line) {
    return (line->flags == 0 || IsRuleRecord(line->flags)) ? kStylePlain : line->flags;
}

struct PaintStart {
    LineEntry* line;
    int32_t y;
    int32_t room;
};

// The first line to show from firstRow, pulling firstRow back to the last
// page when a shorter text left it beyond the end.
PaintStart FindFirstLine(TextView* view) {
    if (view->firstRow > view->rowCount) view->firstRow = view->lastPageStart;
    LineEntry* line = view->lines;
    int rows = 0;
    while (rows < view->firstRow && line->flags != 0) {
        rows += RowsOf(line);
        ++line;
    }
    if (rows > view->firstRow) {
        // firstRow is the blank row after the line before: start with the
        // next line, lowered by its own height.
        int32_t blank = line->height;
        return PaintStart{line, view->top + blank, view->height - blank};
    }
    return PaintStart{line, view->top, view->height};
}

// A labelled first line in display order: the label is the stored text's
// last word, after the counted codes and the spaces that follow them.
const uint8_t* DisplayOrderLabel(const uint8_t* text, const LineEntry* line) {
    const uint8_t* p = text + line->offset + line->count;
    while (*p != 0 && *p != kSpace) ++p;
    while (*p == kSpace) ++p;
    return p;
}

int32_t CodeLength(const uint8_t* p) {
    int32_t n = 0;
    while (p[n] != 0) ++n;
    return n;
}

// Reading order: the label runs from the line's offset to the first space.
int32_t ReadingOrderLabelLength(const uint8_t* p) {
    int32_t n = 0;
    while (p[n] != 0 && p[n] != kSpace) ++n;
    return n;
}

// The codes after a reading-order label and its spaces.
const uint8_t* AfterReadingOrderLabel(const uint8_t* p) {
    while (*p != 0 && *p != kSpace) ++p;
    while (*p == kSpace) ++p;
    return p;
}

// The point table of the font selected last, measured on first use.
PointInk* CurrentPointInk(TextView* view) {
    for (FontCacheEntry* e = view->fontCache; e; e = e->next) {
        if (&e->widths != view->widths) continue;
        if (!e->font) return nullptr;
        if (e->ink.font != e->font) {
            // Only the selected font can be measured.
            if (view->dc->CurrentFont() != e->font) return nullptr;
            MeasurePointInk(view->dc, e->font, &e->ink);
        }
        return &e->ink;
    }
    return nullptr;
}

int32_t FloorHalf(int32_t v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// The glyphs of one run, put down in as few calls as the picture allows:
// DrawTextW clips every glyph to its own rectangle, so a glyph goes into the
// shared call only when its ink lies inside that rectangle (and the shared
// clip) anyway; any other is drawn alone, clipped to its own, in turn.
class GlyphBatch {
public:
    GlyphBatch(Surface* dc, const Rect& clip, int32_t y) : dc_(dc), clip_(clip), y_(y) {}
    GlyphBatch(const GlyphBatch&) = delete;
    GlyphBatch& operator=(const GlyphBatch&) = delete;
    ~GlyphBatch() { Flush(); }

    // strikes: how many times the glyph goes down on its spot (a point's
    // kPointStrikes).
    void Put(uint16_t glyph, int32_t x, int32_t y, int32_t inkLeft, int32_t inkRight, const Rect& own,
             int strikes = 1) {
        const int32_t left = x + inkLeft;
        const int32_t right = x + inkRight;
        const bool inside = y == y_ && own.top == clip_.top && own.bottom == clip_.bottom &&
                            left >= own.left && right <= own.right && left >= clip_.left && right <= clip_.right;
        if (!inside) {
            Flush();
            for (int i = 0; i < strikes; ++i) dc_->DrawGlyphsAt(&glyph, &x, 1, y, own);
            return;
        }
        if (n_ + strikes > kCapacity) Flush();
        glyphs_[n_] = glyph;
        x_[n_] = x;
        ++n_;
        for (int i = 1; i < strikes && n_ < kCapacity; ++i) {  // a point: again on the same spot
            glyphs_[n_] = glyph;
            x_[n_] = x;
            ++n_;
        }
    }

    void Flush() {
        if (n_ > 0) dc_->DrawGlyphsAt(glyphs_, x_, n_, y_, clip_);
        n_ = 0;
    }

private:
    static constexpr int kCapacity = 256;
    Surface* dc_;
    Rect clip_;
    int32_t y_;
    int n_ = 0;
    uint16_t glyphs_[kCapacity];
    int32_t x_[kCapacity];
};

// Where DrawTextW (0x825) puts the origin of a unit of this advance in r.
int32_t CentredX(const Rect& r, int32_t advance) {
    return (r.left + r.right - advance) / 2;
}
int32_t CentredY(const Rect& r, const PointInk* ink) {
    return r.top + (r.bottom - r.top) / 2 - ink->textHeight / 2;
}

// One unit as DrawTextW (0x825) draws it in r: centred both ways by its
// advance and the font's height, clipped to r. By its glyph when there is a
// batch and the font has one, which is the same picture without the
// platform's bidirectional pass; advance < 0: not known, DrawTextW.
void PutUnit(Surface* dc, const PointInk* ink, GlyphBatch* batch, char16_t unit, const UnitGlyph* glyph,
             int32_t advance, const Rect& r, int strikes = 1) {
    if (batch && glyph && advance >= 0) {
        batch->Put(glyph->glyph, CentredX(r, advance), CentredY(r, ink), glyph->inkLeft, glyph->inkRight, r,
                   strikes);
        return;
    }
    if (batch) batch->Flush();
    Rect cell = r;
    dc->DrawTextUnits(&unit, 1, &cell, kDtCentredRun);
}

// One unit centred in its cell. A letter is drawn as it is and clipped to the
// cell. A point has no advance: it is drawn with its ink, not its pen,
// centred in the cell, and clipped only by the view, since its ink is often
// wider than a narrow letter's cell. advance is a letter's width in the
// view's table (-1: not in the table).
void DrawGlyph(TextView* view, const PointInk* ink, GlyphBatch* batch, char16_t unit, const UnitGlyph* glyph,
               int32_t advance, const Rect& cell) {
    Surface* dc = view->dc;
    if (!IsPointUnit(unit)) {
        PutUnit(dc, ink, batch, unit, glyph, advance, cell);
        return;
    }
    const int shift = PointShift(ink, unit);
    // Where DrawTextW puts the pen of a zero-width unit centred in the cell.
    const int32_t pen = FloorHalf(cell.left + cell.right) + shift;
    const int32_t reach = std::min(pen - view->left, view->left + view->width - pen);
    Rect r = cell;
    if (reach > (cell.right - cell.left) / 2) {
        // Centred in a rectangle symmetric about the pen keeps the pen there.
        r.left = pen - reach;
        r.right = pen + reach;
    } else {
        r.left += shift;
        r.right += shift;
    }
    PutUnit(dc, ink, batch, unit, glyph, ink ? ink->pointAdvance[unit - kFirstPointUnit] : -1, r, kPointStrikes);
}

bool IsPointCode(uint8_t c) {
    return c >= kFirstPointCode && c <= kHolamCode;
}

// A letter and its point as the font's shaping places them, in the letter's
// cell: its pen is the cell's left edge (the cell is as wide as its
// advance), its line where DrawTextW centres it. The marks are clipped by
// the view alone, as the points are.
void DrawCluster(TextView* view, const PointInk* ink, GlyphBatch* batch, const ClusterPlacement& p,
                 char16_t letter, const UnitGlyph* letterGlyph, int32_t advance, const Rect& cell) {
    if (p.kind == ClusterKind::Marks) DrawGlyph(view, ink, batch, letter, letterGlyph, advance, cell);
    const int32_t y = CentredY(cell, ink);
    const Rect clip{view->left, cell.top, view->left + view->width, cell.bottom};
    for (int i = 0; i < p.count; ++i) {
        const PlacedGlyph& g = p.glyphs[i];
        batch->Put(g.glyph, cell.left + g.x, y + g.y, g.inkLeft, g.inkRight, clip, g.mark ? kPointStrikes : 1);
    }
}

void HighlightLabel(TextView* view, const uint8_t* label, int32_t count, int32_t x, int32_t y, int32_t width,
                    int32_t height) {
    if (UnicodeMode(view)) {
        // The label is painted glyph by glyph; drawn as one run the platform
        // would reorder the Hebrew and show it mirrored.
        BrushHandle brush = view->dc->CreateSolidBrushHandle(kColourYellow);
        if (brush) view->dc->FillRectBrush(Rect{x, y - 1, x + width, y + height + 1}, brush);
        Colour oldText = view->dc->SetTextColour(kColourBlue);
        Colour oldBack = view->dc->SetBackColour(kColourYellow);
        DrawRun(view, label, count, x, y, width, height);
        view->dc->SetBackColour(oldBack);
        view->dc->SetTextColour(oldText);
        if (brush) view->dc->DeleteBrushHandle(brush);
        return;
    }
    DrawUnitsColoured(view->dc, TextViewMode(view), label, count, x, y, width, height, kColourBlue, kColourYellow);
}

}  // namespace

int PaintTextView(TextView* view, bool clearBackground) {
    if (!view || !view->text || !view->lines) return -1;
    Surface* dc = view->dc;
    view->paintedRows = 0;

    PaintStart start =
        view->startLine ? PaintStart{view->startLine, view->top, view->height} : FindFirstLine(view);
    LineEntry* line = start.line;
    int32_t y = start.y;
    int32_t room = start.room;

    uint32_t style = StartStyle(line);
    Colour oldColour = dc->GetTextColour();
    FontHandle oldFont = SelectStyle(view, style | kStyleSetColour);

    if (clearBackground) FillBox(dc, view->left, view->top, view->width, view->height, kWhiteBrush);

    for (; line->flags != 0 && room >= static_cast<int32_t>(line->height); ++line) {
        const int32_t h = line->height;
        const int32_t x = line->x;
        if (IsRuleRecord(line->flags)) {
            BrushHandle oldBrush = dc->SelectBrushHandle(dc->StockBrush(kBlackBrush));
            dc->DrawRectangle(x, y + h / 2, x + line->width, y + h / 2 + 1);
            if (oldBrush) dc->SelectBrushHandle(oldBrush);
        } else {
            if ((line->flags & kRecordStyleMask) != (style & kRecordStyleMask)) {
                SelectStyle(view, line->flags | kStyleSetColour);
                style = line->flags;
            }
            const uint8_t* codes = view->text + line->offset;
            if (line->labelWidth == 0) {
                DrawRun(view, codes, line->count, x, y, line->width, h);
            } else if (line->flags & kRecordDisplayOrder) {
                const uint8_t* label = DisplayOrderLabel(view->text, line);
                int32_t w = line->labelWidth;
                int32_t n = CodeLength(label);
                SumGlyphWidths(view->widths, label, &w, &n);
                DrawRun(view, label, n, x + line->width + line->labelWidth - w, y, w, h);
                DrawRun(view, codes, line->count, x, y, line->width, h);
            } else {
                int32_t w = line->labelWidth;
                int32_t n = ReadingOrderLabelLength(codes);
                MeasureFit(dc, TextViewMode(view), codes, &w, &n);
                DrawUnits(dc, TextViewMode(view), codes, n, x - line->labelWidth, y, w, h);
                DrawRun(view, AfterReadingOrderLabel(codes), line->count, x, y, line->width, h);
            }
        }
        y += h;
        room -= h;
        view->paintedRows += 1;
        if (line->flags & kRecordBlankRowAfter) {
            y += h;
            room -= h;
            view->paintedRows += 1;
        }
    }

    if (oldFont) dc->SelectFontHandle(oldFont);
    dc->SetTextColour(oldColour);
    view->nextLine = line;

    if (view->hitStart != 0 || view->hitEnd != 0) return PaintHighlight(view);
    return 0;
}

int SetTextViewFont(TextView* view, const FontRecord& font) {
    if (ReplaceTextViewFont(view, font) != 0) return -1;
    if (LayoutText(view, view->text, false) != kLayoutDone) return 1;
    return PaintTextView(view, true);
}

int ReplaceTextViewFont(TextView* view, const FontRecord& font) {
    if (!view) return -1;
    view->font = font;
    Surface* dc = view->dc;
    for (FontCacheEntry* e = view->fontCache; e; e = e->next) {
        FontHandle old = e->font;
        // The new font is made before the old one goes, so a font still
        // selected on the dc can be swapped out rather than deleted in use.
        CreateStyleFont(view, e);
        e->ink.font = nullptr;  // shifts and placements are measured again
        if (!old) continue;
        if (dc->CurrentFont() == old) {
            if (!e->font) continue;  // nothing to put in its place: keep it alive
            dc->SelectFontHandle(e->font);
        }
        dc->DeleteFontHandle(old);
    }
    return 0;
}

int ScrollTextView(TextView* view, int delta, bool repaint, bool stopAtEnd) {
    if (!view) return kScrollNoView;
    const int64_t current = view->firstRow;
    int64_t target = current + delta;
    if (target < 0) {
        target = 0;
    } else if (stopAtEnd || target > view->rowCount) {
        if (target >= current && current >= view->lastPageStart) return kScrollUnmoved;
        if (target > view->rowCount) target = view->lastPageStart;
    }
    const bool moved = target != current;
    if (moved) view->firstRow = static_cast<uint16_t>(target);
    if (repaint && moved) return PaintTextView(view, true);
    return moved ? kScrollMovedUnpainted : kScrollUnmoved;
}

int TopLineOffset(const TextView* view) {
    if (!view || !view->lines || view->lines[0].flags == 0) return -1;
    int rows = 0;
    const LineEntry* line = view->lines;
    while (line[1].flags != 0 && rows + RowsOf(line) <= view->firstRow) {
        rows += RowsOf(line);
        ++line;
    }
    return line->offset;
}

int ScrollToOffset(TextView* view, int offset) {
    if (!view || !view->lines) return 0;
    int rows = 0;
    for (const LineEntry* line = view->lines; line->flags != 0; ++line) {
        if (line->offset <= offset && offset <= line->offset + line->count) {
            view->firstRow = static_cast<uint16_t>(rows < view->lastPageStart ? rows : view->lastPageStart);
            return 1;
        }
        rows += RowsOf(line);
    }
    return 0;
}

int PaintHighlight(TextView* view) {
    if (!view || !view->text || !view->lines) return -1;
    PaintStart start = FindFirstLine(view);
    LineEntry* line = start.line;
    int32_t y = start.y;
    int32_t room = start.room;

    uint32_t style = StartStyle(line);
    FontHandle oldFont = SelectStyle(view, style);

    for (; line->flags != 0 && room >= static_cast<int32_t>(line->height); ++line) {
        const int32_t h = line->height;
        const int32_t x = line->x;
        const bool touches = !IsRuleRecord(line->flags) && view->hitEnd >= line->offset &&
                             view->hitStart <= line->offset + line->count;
        if (touches) {
            if ((line->flags & kRecordStyleMask) != (style & kRecordStyleMask)) {
                SelectStyle(view, line->flags);
                style = line->flags;
            }
            const uint8_t* codes = view->text + line->offset;
            if (line->labelWidth == 0) {
                HighlightRun(view, codes, line->count, x, y, h);
            } else if (line->flags & kRecordDisplayOrder) {
                const uint8_t* label = DisplayOrderLabel(view->text, line);
                int32_t w = line->labelWidth;
                int32_t n = CodeLength(label);
                SumGlyphWidths(view->widths, label, &w, &n);
                HighlightLabel(view, label, n, x + line->width + line->labelWidth - w, y, w, h);
                HighlightRun(view, codes, line->count, x, y, h);
            } else {
                HighlightRun(view, codes, ReadingOrderLabelLength(codes), x - line->labelWidth, y, h);
                HighlightRun(view, AfterReadingOrderLabel(codes), line->count, x, y, h);
            }
        }
        y += h;
        room -= h;
        if (line->flags & kRecordBlankRowAfter) {
            y += h;
            room -= h;
        }
    }

    if (oldFont) view->dc->SelectFontHandle(oldFont);
    return 0;
}

void HighlightRun(TextView* view, const uint8_t* run, int count, int x, int y, int lineHeight) {
    if (!view || !view->text || !run) return;
    Surface* dc = view->dc;
    // Offsets, not pointers: a hit may lie anywhere relative to the run.
    const int64_t runOffset = run - view->text;
    const int64_t k = view->hitStart - runOffset;
    if (k > count) return;  // the hit starts after the run
    if (k >= 0) {
        int32_t w = kNoAllowance;
        int32_t n = static_cast<int32_t>(k);
        SumGlyphWidths(view->widths, run, &w, &n);
        x += w;
        run += k;
        count -= static_cast<int>(k);
    }
    const int64_t before = view->hitEnd - (run - view->text);
    if (count > before) count = static_cast<int>(before);
    if (count <= 0) return;

    int32_t w = kNoAllowance;
    int32_t n = count;
    SumGlyphWidths(view->widths, run, &w, &n);

    BrushHandle brush = dc->CreateSolidBrushHandle(kColourYellow);
    if (brush) dc->FillRectBrush(Rect{x, y - 1, x + w, y + lineHeight + 1}, brush);
    Colour oldText = dc->SetTextColour(kColourBlue);
    Colour oldBack = dc->SetBackColour(kColourYellow);
    DrawRun(view, run, count, x, y, w, lineHeight);
    dc->SetBackColour(oldBack);
    dc->SetTextColour(oldText);
    if (brush) dc->DeleteBrushHandle(brush);
}

void DrawRun(TextView* view, const uint8_t* codes, int count, int x, int y, int width, int height) {
    if (!view) return;
    if (UnicodeMode(view)) {
        DrawGlyphRun(view, codes, count, Rect{x, y, x + width, y + height});
    } else {
        DrawUnits(view->dc, TextViewMode(view), codes, count, x, y, width, height);
    }
}

void DrawGlyphRun(TextView* view, const uint8_t* codes, int count, const Rect& box) {
    if (!view) return;
    Surface* dc = view->dc;
    dc->SetBackMode(kBkTransparent);  // left so: every glyph of the pane is drawn this way
    if (count <= 0 || !codes) return;
    PointInk* ink = CurrentPointInk(view);
    const GlyphWidths* widths = view->widths;
    const bool byGlyph = ink && ink->placesGlyphs;
    // The run's line, across the view: every glyph's own rectangle shares it.
    const Rect line{std::min(box.left, view->left), box.top, std::max(box.right, view->left + view->width),
                    box.bottom};
    GlyphBatch batch(dc, line, byGlyph ? CentredY(box, ink) : 0);
    GlyphBatch* glyphs = byGlyph ? &batch : nullptr;

    // The glyph before the first one drawn is an empty one at the box's
    // right end, so that a point at the run's end (a hit that stops between
    // a point and its letter) stays at the end instead of pulling every
    // glyph after it left by the box's width.
    Rect cell = box;
    cell.left = box.right;
    int32_t previous = 0;
    for (int i = count - 1; i >= 0; --i) {
        const uint8_t c = codes[i];
        const bool inTable = widths && c >= 16 && c <= 127;
        const int32_t advance = inTable ? widths->width[c - 16] : -1;
        if (c >= kFirstPointCode && c <= kLastPointCode) {
            cell.right = cell.left + previous;
        } else if (c == kHolamCode) {
            cell.right = cell.left + kHolamCell;
            previous = kHolamCell;
        } else {
            int32_t w = inTable ? advance : 0;
            cell.left = cell.right - w;
            previous = w;
        }

        const bool mapped = c >= kFirstMappedCode && c <= kLastMappedCode;
        UnitPair units = mapped ? UnicodeMap(c) : UnitPair{c, 0};
        const UnitGlyph* first = byGlyph ? GlyphOfCode(ink, c, false) : nullptr;
        const UnitGlyph* second = byGlyph && units.second ? GlyphOfCode(ink, c, true) : nullptr;
        if (byGlyph && inTable && ClusterLetterSlot(c) >= 0) {
            // The point stored just before the letter goes with it; a letter
            // with two is left to the plain placement.
            const uint8_t point = (i > 0 && IsPointCode(codes[i - 1])) ? codes[i - 1] : 0;
            const bool single = !(point && i > 1 && IsPointCode(codes[i - 2]));
            const ClusterPlacement* p = single ? PlaceCluster(dc, ink, c, point, advance) : nullptr;
            if (p && p->kind != ClusterKind::Plain) {
                DrawCluster(view, ink, glyphs, *p, units.second ? units.second : units.first,
                            units.second ? second : first, advance, cell);
                if (point) --i;
                cell.right = cell.left;
                continue;
            }
        }
        if (units.first == kHolamUnit && units.second != 0) {
            std::swap(units.first, units.second);
            std::swap(first, second);
        }
        // Of a point-and-letter pair, the letter has the table's width.
        DrawGlyph(view, ink, glyphs, units.first, first, advance, cell);
        if (units.second != 0) {
            const bool holam = units.second == kHolamUnit;
            if (holam) {
                // Centred on the glyph's left edge.
                cell.right = cell.left + 1;
                cell.left -= 2;
                previous = kHolamCell;
            }
            DrawGlyph(view, ink, glyphs, units.second, second, advance, cell);
            if (holam) cell.left += 2;
        }
        cell.right = cell.left;
    }
}

void DrawUnits(Surface* dc, DisplayMode mode, const uint8_t* codes, int count, int x, int y, int width,
               int height) {
    if (!dc || !codes || count < 0) return;
    int32_t extra = 0;
    const char16_t* units = MapToDisplay(codes, count, mode, &SharedConversionBuffer(), &extra);
    if (!units) return;
    // A run that meets a 0 early yields fewer units than count + extra.
    int32_t n = 0;
    const int32_t most = count + extra;
    while (n < most && units[n] != 0) ++n;
    Rect r{x, y, x + width, y + height};
    dc->DrawTextUnits(units, n, &r, kDtCentredRun);
}

void DrawUnitsColoured(Surface* dc, DisplayMode mode, const uint8_t* codes, int count, int x, int y, int width, int height,
                       Colour textColour, Colour backColour) {
    if (!dc) return;
    int oldMode = dc->SetBackMode(kBkOpaque);
    Colour oldText = dc->SetTextColour(textColour);
    Colour oldBack = dc->SetBackColour(backColour);
    DrawUnits(dc, mode, codes, count, x, y, width, height);
    dc->SetBackColour(oldBack);
    dc->SetTextColour(oldText);
    if (oldMode) dc->SetBackMode(oldMode);
}

void FillBox(Surface* dc, int left, int top, int width, int height, int stockBrush) {
    if (!dc) return;
    dc->FillRectStock(Rect{left, top, left + width, top + height}, stockBrush);
}
