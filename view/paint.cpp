// Painting a laid-out view, scrolling it by rows, and the search highlight.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "store/char_code.h"
#include "view/line_geometry.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

constexpr int kHolamCell = 3;
constexpr char16_t kHolamUnit = 0x05B9;

bool UnicodeMode(const TextView* view) {
    return IsUnicodeMode(view->font.displayBase);
}

// The style a paint starts with: the first line's, or plain for a rule (and
// for an empty list, which draws nothing).
uint32_t StartStyle(const LineEntry& line) {
    return (line.flags == 0 || IsRuleRecord(line.flags)) ? kStylePlain : line.flags;
}

// A shorter text may have left firstRow beyond the end: painting pulls it
// back to the last page.
void PullTopRowIn(TextView* view) {
    if (view->firstRow > view->rowCount) view->firstRow = view->lastPageStart;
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
                            left >= own.left && right <= own.right && left >= clip_.left &&
                            right <= clip_.right;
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
// view's table (-1: not in the table); clip: the view's left and right.
void DrawGlyph(Surface* dc, const ClipSpan& clip, const PointInk* ink, GlyphBatch* batch, char16_t unit,
               const UnitGlyph* glyph, int32_t advance, const Rect& cell) {
    if (!IsPointUnit(unit)) {
        PutUnit(dc, ink, batch, unit, glyph, advance, cell);
        return;
    }
    const int shift = PointShift(ink, unit);
    // Where DrawTextW puts the pen of a zero-width unit centred in the cell.
    const int32_t pen = FloorHalf(cell.left + cell.right) + shift;
    const int32_t reach = std::min(pen - clip.left, clip.right - pen);
    Rect r = cell;
    if (reach > (cell.right - cell.left) / 2) {
        // Centred in a rectangle symmetric about the pen keeps the pen there.
        r.left = pen - reach;
        r.right = pen + reach;
    } else {
        r.left += shift;
        r.right += shift;
    }
    PutUnit(dc, ink, batch, unit, glyph, ink ? ink->pointAdvance[unit - kFirstPointUnit] : -1, r,
            kPointStrikes);
}


// A letter and its point as the font's shaping places them, in the letter's
// cell: its pen is the cell's left edge (the cell is as wide as its
// advance), its line where DrawTextW centres it. The marks are clipped by
// the view alone, as the points are.
void DrawCluster(Surface* dc, const ClipSpan& area, const PointInk* ink, GlyphBatch* batch,
                 const ClusterPlacement& p, char16_t letter, const UnitGlyph* letterGlyph, int32_t advance,
                 const Rect& cell) {
    if (p.kind == ClusterKind::Marks) DrawGlyph(dc, area, ink, batch, letter, letterGlyph, advance, cell);
    const int32_t y = CentredY(cell, ink);
    const Rect clip{area.left, cell.top, area.right, cell.bottom};
    for (int i = 0; i < p.count; ++i) {
        const PlacedGlyph& g = p.glyphs[i];
        batch->Put(g.glyph, cell.left + g.x, y + g.y, g.inkLeft, g.inkRight, clip,
                   g.mark ? kPointStrikes : 1);
    }
}

// A label drawn again in text on back (the highlight's colours, or the
// mark's tint under the line's own colour).
void HighlightLabel(TextView* view, const uint8_t* label, int32_t count, int32_t x, int32_t y, int32_t width,
                    int32_t height, Colour text, Colour back) {
    if (UnicodeMode(view)) {
        // The label is painted glyph by glyph; drawn as one run the platform
        // would reorder the Hebrew and show it mirrored.
        BrushHandle brush = view->dc->CreateSolidBrushHandle(back);
        if (brush) view->dc->FillRectBrush(Rect{x, y - 1, x + width, y + height + 1}, brush);
        Colour oldText = view->dc->SetTextColour(text);
        Colour oldBack = view->dc->SetBackColour(back);
        DrawRun(view, label, count, x, y, width, height);
        view->dc->SetBackColour(oldBack);
        view->dc->SetTextColour(oldText);
        if (brush) view->dc->DeleteBrushHandle(brush);
        return;
    }
    DrawUnitsColoured(view->dc, TextViewMode(view), label, count, x, y, width, height, text, back);
}

}  // namespace

namespace {

// The lines from shown on, top down, while whole lines fit; the line it
// stopped at.
int32_t PaintLines(TextView* view, ShownLines shown, bool clearBackground) {
    Surface* dc = view->dc;
    view->paintedRows = 0;
    uint32_t style = shown.Valid() ? StartStyle(shown.Line()) : kStylePlain;
    Colour oldColour = dc->GetTextColour();
    FontHandle oldFont = SelectStyle(view, style | kStyleSetColour);
    // Glyphs are put down transparent (DrawGlyphRun leaves the dc so): from
    // the first line on, whatever the surface held before.
    if (UnicodeMode(view)) dc->SetBackMode(kBkTransparent);

    if (clearBackground) FillBox(dc, view->left, view->top, view->width, view->height, kWhiteBrush);

    for (; shown.Valid(); shown.Next()) {
        const LineEntry& line = shown.Line();
        const int32_t y = shown.Y();
        const int32_t h = line.height;
        const int32_t x = line.x;
        if (IsRuleRecord(line.flags)) {
            BrushHandle oldBrush = dc->SelectBrushHandle(dc->StockBrush(kBlackBrush));
            dc->DrawRectangle(x, y + h / 2, x + line.width, y + h / 2 + 1);
            if (oldBrush) dc->SelectBrushHandle(oldBrush);
            continue;
        }
        if ((line.flags & kRecordStyleMask) != (style & kRecordStyleMask)) {
            SelectStyle(view, line.flags | kStyleSetColour);
            style = line.flags;
        }
        if (line.labelWidth == 0) {
            DrawRun(view, view->text + line.offset, line.count, x, y, line.width, h);
            continue;
        }
        const LineParts parts = PartsOfLine(view->text, line);
        if (line.flags & kRecordDisplayOrder) {
            int32_t w = line.labelWidth;
            int32_t n = parts.labelCount;
            SumGlyphWidths(view->widths, parts.label, &w, &n);
            DrawRun(view, parts.label, n, x + line.width + line.labelWidth - w, y, w, h);
            DrawRun(view, parts.codes, line.count, x, y, line.width, h);
        } else {
            int32_t w = line.labelWidth;
            int32_t n = parts.labelCount;
            MeasureFit(dc, TextViewMode(view), parts.label, &w, &n);
            DrawUnits(dc, TextViewMode(view), parts.label, n, x - line.labelWidth, y, w, h);
            DrawRun(view, parts.codes, line.count, x, y, line.width, h);
        }
    }
    view->paintedRows = shown.Rows();

    if (oldFont) dc->SelectFontHandle(oldFont);
    dc->SetTextColour(oldColour);
    return shown.Index();
}

}  // namespace

namespace {

// The surface a paint was handed, the view's for the length of the paint.
class LentSurface {
public:
    LentSurface(TextView* view, Surface* surface) : view_(view), own_(view->dc) {
        if (surface) view_->dc = surface;
    }
    LentSurface(const LentSurface&) = delete;
    LentSurface& operator=(const LentSurface&) = delete;
    ~LentSurface() { view_->dc = own_; }

private:
    TextView* view_;
    Surface* own_;
};

}  // namespace

namespace {
int PaintSpan(TextView* view, int32_t start, int32_t end, bool ownColour, Colour back);
}  // namespace

int PaintTextView(TextView* view, bool clearBackground) {
    return PaintTextViewOn(view, nullptr, clearBackground);
}

int PaintTextViewOn(TextView* view, Surface* surface, bool clearBackground) {
    if (!view || !view->text || !view->lines) return -1;
    LentSurface lent(view, surface);
    PullTopRowIn(view);
    PaintLines(view, ShownLines(view), clearBackground);
    // The mark goes under the hit, which is drawn last where they meet.
    if (view->markStart != 0 || view->markEnd != 0)
        PaintSpan(view, view->markStart, view->markEnd, true, kColourMarkTint);
    // The hit's yellow goes over the selection, so both stay told apart.
    PaintSelection(view);
    if (view->hitStart != 0 || view->hitEnd != 0) return PaintHighlight(view);
    return 0;
}

int32_t PaintTextViewFrom(TextView* view, Surface* surface, int32_t firstLine) {
    if (!view || !view->text || !view->lines) return -1;
    LentSurface lent(view, surface);
    return PaintLines(view, ShownLines(view, firstLine), false);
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
        if (e->retired && dc->CurrentFont() != e->retired) {
            dc->DeleteFontHandle(e->retired);
            e->retired = nullptr;
        }
        FontHandle old = e->font;
        // The new font is made before the old one goes, so a font still
        // selected on the dc can be swapped out rather than deleted in use.
        CreateStyleFont(view, e);
        e->ink.font = nullptr;  // shifts and placements are measured again
        if (!old) continue;
        if (dc->CurrentFont() == old) {
            if (!e->font) {
                // Nothing to put in its place: it stays selected, and goes later.
                if (!e->retired)
                    e->retired = old;
                else
                    dc->DeleteFontHandle(old);
                continue;
            }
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
    // The line whose rows hold firstRow (the one above a blank row on top),
    // or the last line.
    const RowPlace place = LineAtRow(view, view->firstRow);
    int32_t line = place.onBlankRow ? place.line - 1 : place.line;
    if (line >= view->lineCount) line = view->lineCount - 1;
    return view->lines[line].offset;
}

int ScrollToOffset(TextView* view, int offset) {
    const int32_t row = RowShowing(view, offset);
    if (row < 0) return 0;
    SetTopRow(view, row < view->lastPageStart ? row : view->lastPageStart);
    return 1;
}

namespace {

// A piece of a span, drawn again in text on back.
void PaintPiece(TextView* view, const SpanPiece& piece, Colour text, Colour back) {
    Surface* dc = view->dc;
    const Rect& box = piece.box;
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (piece.wholeLabel) {
        HighlightLabel(view, piece.codes, piece.count, box.left, box.top, w, h, text, back);
        return;
    }
    BrushHandle brush = dc->CreateSolidBrushHandle(back);
    if (brush) dc->FillRectBrush(Rect{box.left, box.top - 1, box.right, box.bottom + 1}, brush);
    Colour oldText = dc->SetTextColour(text);
    Colour oldBack = dc->SetBackColour(back);
    DrawRun(view, piece.codes, piece.count, box.left, box.top, w, h);
    dc->SetBackColour(oldBack);
    dc->SetTextColour(oldText);
    if (brush) dc->DeleteBrushHandle(brush);
}

// [start, end) drawn again on back over the lines shown: in blue for the
// hit, in each line's own colour for the mark (ownColour).
int PaintSpan(TextView* view, int32_t start, int32_t end, bool ownColour, Colour back) {
    if (!view || !view->text || !view->lines) return -1;
    PullTopRowIn(view);
    ShownLines shown(view);
    const uint32_t colourBit = ownColour ? kStyleSetColour : 0;
    uint32_t style = shown.Valid() ? StartStyle(shown.Line()) : kStylePlain;
    const Colour oldColour = view->dc->GetTextColour();
    FontHandle oldFont = SelectStyle(view, style | colourBit);

    for (; shown.Valid(); shown.Next()) {
        const LineEntry& line = shown.Line();
        if (IsRuleRecord(line.flags)) continue;
        SpanPiece pieces[kMaxLinePieces];
        // Only a line that holds part of the span selects its style.
        LineSpan span{};
        if (!SpanOfLine(view, shown.Index(), &span) || end < span.first || start > span.last) continue;
        if ((line.flags & kRecordStyleMask) != (style & kRecordStyleMask)) {
            SelectStyle(view, line.flags | colourBit);
            style = line.flags;
        }
        const Colour text = ownColour ? view->dc->GetTextColour() : kColourBlue;
        const int n = LinePieces(view, line, shown.Y(), start, end, pieces);
        for (int k = 0; k < n; ++k) PaintPiece(view, pieces[k], text, back);
    }

    if (oldFont) view->dc->SelectFontHandle(oldFont);
    view->dc->SetTextColour(oldColour);
    return 0;
}

}  // namespace

void SetHitSpan(TextView* view, int32_t start, int32_t end) {
    if (!view) return;
    const bool none = start < 0 || end <= start || end > 0xFFFF;
    view->hitStart = uint16_t(none ? 0 : start);
    view->hitEnd = uint16_t(none ? 0 : end);
}

int PaintHighlight(TextView* view) {
    if (!view) return -1;
    return PaintSpan(view, view->hitStart, view->hitEnd, false, kColourYellow);
}

void SetMarkSpan(TextView* view, int32_t start, int32_t end) {
    if (!view) return;
    const bool none = start < 0 || end <= start || end > 0xFFFF;
    view->markStart = uint16_t(none ? 0 : start);
    view->markEnd = uint16_t(none ? 0 : end);
}

void HighlightRun(TextView* view, const uint8_t* run, int count, int x, int y, int lineHeight) {
    if (!view || !view->text || !run) return;
    SpanPiece piece{};
    if (RunPiece(view, run, count, x, y, lineHeight, view->hitStart, view->hitEnd, &piece))
        PaintPiece(view, piece, kColourBlue, kColourYellow);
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
    view->dc->SetBackMode(kBkTransparent);  // left so: every glyph of the pane is drawn this way
    DrawGlyphs(view->dc, view->widths, CurrentPointInk(view), codes, count, box,
               ClipSpan{view->left, view->left + view->width});
}

void DrawGlyphs(Surface* dc, const GlyphWidths* widths, PointInk* ink, const uint8_t* codes, int count,
                const Rect& box, const ClipSpan& clip) {
    if (!dc || count <= 0 || !codes) return;
    const bool byGlyph = ink && ink->placesGlyphs;
    // The run's line, across the view: every glyph's own rectangle shares it.
    const Rect line{std::min(box.left, clip.left), box.top, std::max(box.right, clip.right), box.bottom};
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
        if (c >= kFirstPointCode && c <= kLastVowelCode) {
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
                DrawCluster(dc, clip, ink, glyphs, *p, units.second ? units.second : units.first,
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
        DrawGlyph(dc, clip, ink, glyphs, units.first, first, advance, cell);
        if (units.second != 0) {
            const bool holam = units.second == kHolamUnit;
            if (holam) {
                // Centred on the glyph's left edge.
                cell.right = cell.left + 1;
                cell.left -= 2;
                previous = kHolamCell;
            }
            DrawGlyph(dc, clip, ink, glyphs, units.second, second, advance, cell);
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

void DrawUnitsColoured(Surface* dc, DisplayMode mode, const uint8_t* codes, int count, int x, int y,
                       int width, int height, Colour textColour, Colour backColour) {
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
