/*
 * Plays a drawing device for tests by handing out numbered handles and logging calls through
 * Record. A handle's offset from its tag is its index in fonts, brushes_ or pens_, and deleted
 * entries are flagged rather than erased, so indices never shift and a stale handle is still
 * recognised. Selecting swaps the current object and returns the previous one, and measuring reads
 * the current font, so results depend on what was selected last. Wrong use of a handle is noted as
 * text in misuse and the run goes on.
 */
#include "tests/support/fake_surface.h"

#include <cstddef>

namespace {
// Handles are small tagged integers, never dereferenced.
constexpr uintptr_t kStockFontTag = 0x0F000;
constexpr uintptr_t kFontTag = 0x10000;
constexpr uintptr_t kStockBrushTag = 0x20000;
constexpr uintptr_t kSolidBrushTag = 0x30000;
constexpr uintptr_t kStockPenTag = 0x40000;
constexpr uintptr_t kPenTag = 0x50000;
// Equals the gap between neighbouring tags from kFontTag up, so the ranges can't overlap: 0x10002
// is font 2 and 0x30002 is solid brush 2. The stock font's tag lies below kFontTag, which keeps it
// out of the created fonts.
constexpr uintptr_t kTagRange = 0x10000;

// The tags are non-zero, so index 0 still gives a handle that differs from null, the value that
// means failure.
template <typename H>
H MakeHandle(uintptr_t tag, size_t index) {
    return reinterpret_cast<H>(tag + index);
}

// Tells the kind of a handle, not whether it was issued: 0x30002 gives 2 under kSolidBrushTag and
// -1 under kFontTag. Callers must still compare the index with their table's size.
template <typename H>
long IndexIn(H handle, uintptr_t tag) {
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    if (v < tag || v >= tag + kTagRange) return -1;
    return static_cast<long>(v - tag);
}
}  // namespace

// Stock objects start out selected, so the first select of each kind has a non-null previous
// handle to return and restore.
FakeSurface::FakeSurface() : font_(StockFont()), brush_(StockBrushOf(kWhiteBrush)), pen_(StockPen()) {}

FontHandle FakeSurface::StockFont() const {
    return MakeHandle<FontHandle>(kStockFontTag, 0);
}
BrushHandle FakeSurface::StockBrushOf(int stockId) const {
    return MakeHandle<BrushHandle>(kStockBrushTag, static_cast<size_t>(stockId));
}
PenHandle FakeSurface::StockPen() const {
    return MakeHandle<PenHandle>(kStockPenTag, 0);
}

// The state is copied before the caller changes it, so a SetTextColour record holds the new colour
// in colour and the old one in textColour. While recording, the reference points into calls and is
// good only until the next Record or ClearCalls.
FakeSurface::Call& FakeSurface::Record(CallKind kind) {
    Call* call = &scratch_;
    if (recording) {
        calls.emplace_back();
        call = &calls.back();
    } else {
        // Reused as it is: a fresh record per call would cost more than the
        // painting a benchmark measures.
        scratch_.units.clear();
        scratch_.glyphs.clear();
        scratch_.x.clear();
        scratch_.rect = Rect{};
        scratch_.y = 0;
        scratch_.format = 0;
        scratch_.value = 0;
        scratch_.colour = 0;
        scratch_.handle = nullptr;
    }
    call->kind = kind;
    call->font = font_;
    call->textColour = text_;
    call->backColour = back_;
    call->backMode = mode_;
    call->brush = brush_;
    call->pen = pen_;
    return *call;
}

// A deleted font keeps its index; callers that care must look at its deleted flag.
int FakeSurface::FontIndex(FontHandle font) const {
    long i = IndexIn(font, kFontTag);
    if (i < 0 || static_cast<size_t>(i) >= fonts.size()) return -1;
    return static_cast<int>(i);
}

// The pointer leads into fonts, so creating another font may invalidate it. A deleted font still
// has its description.
const FontSpec* FakeSurface::SpecOf(FontHandle font) const {
    int i = FontIndex(font);
    return i < 0 ? nullptr : &fonts[static_cast<size_t>(i)].fontSpec;
}

int FakeSurface::LiveFonts() const {
    int n = 0;
    for (const FontInfo& f : fonts) n += f.deleted ? 0 : 1;
    return n;
}

int FakeSurface::LiveBrushes() const {
    int n = 0;
    for (const BrushInfo& b : brushes_) n += b.deleted ? 0 : 1;
    return n;
}

int FakeSurface::LivePens() const {
    int n = 0;
    for (const PenInfo& p : pens_) n += p.deleted ? 0 : 1;
    return n;
}

// Sees only what was recorded since the last ClearCalls, so it stays at 0 while recording is off.
int FakeSurface::CountCalls(CallKind kind) const {
    int n = 0;
    for (const Call& c : calls) n += c.kind == kind ? 1 : 0;
    return n;
}

std::vector<FakeSurface::Call> FakeSurface::CallsOf(CallKind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

int FakeSurface::UnitWidth(FontHandle font, char16_t unit) const {
    if (widthFn) return widthFn(SpecOf(font), unit);
    auto it = unitWidths.find(unit);
    return it != unitWidths.end() ? it->second : defaultWidth;
}

TextMetrics FakeSurface::MetricsOf(FontHandle font) const {
    return metricsFn ? metricsFn(SpecOf(font)) : metrics;
}

FontHandle FakeSurface::CreateFontHandle(const FontSpec& fontSpec) {
    Call& call = Record(CallKind::CreateFont);
    call.value = fontSpec.height;
    // A name with no terminator in its first 32 units is recorded whole, while the stored copy is
    // cut to 31 units and a zero.
    size_t len = 0;
    while (len < 32 && fontSpec.faceName[len]) ++len;
    call.units.assign(fontSpec.faceName, len);
    bool fail = failAllFonts;
    // With failFontAfter at 2, the first creation lowers it to 1 and succeeds, the second reaches
    // 0 and fails, and later ones succeed again. A failed creation is recorded with a null handle
    // and takes no index.
    if (failFontAfter > 0 && --failFontAfter == 0) fail = true;
    if (fail) return nullptr;
    fonts.push_back(FontInfo{fontSpec, false});
    fonts.back().fontSpec.faceName[31] = 0;
    FontHandle h = MakeHandle<FontHandle>(kFontTag, fonts.size() - 1);
    call.handle = h;
    return h;
}

FontHandle FakeSurface::SelectFontHandle(FontHandle font) {
    Call& call = Record(CallKind::SelectFont);
    call.handle = font;
    if (!font) return nullptr;
    int i = FontIndex(font);
    // The stock font also has index -1, so it must be told apart from an unknown handle here. A
    // rejected select leaves the current font as it was.
    if (font != StockFont() && i < 0) {
        misuse.push_back("select of an unknown font");
        return nullptr;
    }
    if (i >= 0 && fonts[static_cast<size_t>(i)].deleted) {
        misuse.push_back("select of a deleted font");
        return nullptr;
    }
    FontHandle old = font_;
    font_ = font;
    return old;
}

void FakeSurface::DeleteFontHandle(FontHandle font) {
    Call& call = Record(CallKind::DeleteFont);
    call.handle = font;
    int i = FontIndex(font);
    if (i < 0) return;
    FontInfo& info = fonts[static_cast<size_t>(i)];
    // Tested before the flag is set below, or every first delete would count as a second. The
    // stock font and unknown handles have already returned without a note.
    if (info.deleted) misuse.push_back("font deleted twice");
    if (font == font_) misuse.push_back("delete of the selected font");
    info.deleted = true;
}

bool FakeSurface::GetMetrics(TextMetrics* out) {
    Record(CallKind::GetMetrics);
    if (failMeasure || !out) return false;
    *out = MetricsOf(font_);
    return true;
}

// The fit stops at maxExtent but the size covers all n units: five units of width 10 with a limit
// of 25 give a fit of 2 and a width of 50. Null units are accepted when n is 0.
bool FakeSurface::MeasureExtentFit(const char16_t* units, int n, int maxExtent, int* fit, Size* size) {
    Call& call = Record(CallKind::MeasureExtentFit);
    call.value = maxExtent;
    if (units && n > 0 && recording) call.units.assign(units, static_cast<size_t>(n));
    if (failMeasure || (!units && n > 0) || n < 0) return false;
    int total = 0;
    int fitted = 0;
    // Once a unit overflows, the fit is final even if a negative advance brings the total back:
    // advances 10, 20, -15 with a limit of 20 give a fit of 1, not 3.
    bool stopped = false;
    for (int i = 0; i < n; ++i) {
        total += UnitWidth(font_, units[i]);
        if (!stopped && total <= maxExtent)
            fitted = i + 1;
        else
            stopped = true;
    }
    if (fit) *fit = fitted;
    if (size) *size = Size{total, MetricsOf(font_).tmHeight};
    return true;
}

bool FakeSurface::MeasureExtent(const char16_t* units, int n, Size* size) {
    Call& call = Record(CallKind::MeasureExtent);
    if (units && n > 0 && recording) call.units.assign(units, static_cast<size_t>(n));
    if (failMeasure || (!units && n > 0) || n < 0) return false;
    int total = 0;
    for (int i = 0; i < n; ++i) total += UnitWidth(font_, units[i]);
    if (size) *size = Size{total, MetricsOf(font_).tmHeight};
    return true;
}

bool FakeSurface::GetCharAbc(char16_t unit, CharAbc* abc) {
    Call& call = Record(CallKind::GetCharAbc);
    call.units.assign(1, unit);
    if (failMeasure || !abc) return false;
    if (abcFn) {
        *abc = abcFn(SpecOf(font_), unit);
    } else {
        // Without abcFn the whole advance counts as ink with no side bearings. A negative advance
        // becomes 0, since the unsigned cast would turn it into a huge width.
        int w = UnitWidth(font_, unit);
        *abc = CharAbc{0, static_cast<uint32_t>(w < 0 ? 0 : w), 0};
    }
    return true;
}

// Neither wraps nor measures: the result is one line's height whatever the text or format, and
// rect is left unchanged.
int FakeSurface::DrawTextUnits(const char16_t* units, int n, Rect* rect, uint32_t format) {
    Call& call = Record(CallKind::DrawText);
    call.format = format;
    if (rect) call.rect = *rect;
    if (units && n > 0) call.units.assign(units, static_cast<size_t>(n));
    if (!rect) return 0;
    return MetricsOf(font_).tmHeight;
}

Colour FakeSurface::SetTextColour(Colour colour) {
    Record(CallKind::SetTextColour).colour = colour;
    Colour old = text_;
    text_ = colour;
    return old;
}

Colour FakeSurface::SetBackColour(Colour colour) {
    Record(CallKind::SetBackColour).colour = colour;
    Colour old = back_;
    back_ = colour;
    return old;
}

int FakeSurface::SetBackMode(int mode) {
    Record(CallKind::SetBackMode).value = mode;
    // An unknown mode is recorded but not applied, and 0 reports the failure.
    if (mode != kBkTransparent && mode != kBkOpaque) return 0;
    int old = mode_;
    mode_ = mode;
    return old;
}

// Not recorded, unlike creating a solid brush. Ids outside 0 to 5 give null.
BrushHandle FakeSurface::StockBrush(int stockId) {
    if (stockId < 0 || stockId > 5) return nullptr;
    return StockBrushOf(stockId);
}

BrushHandle FakeSurface::CreateSolidBrushHandle(Colour colour) {
    Call& call = Record(CallKind::CreateBrush);
    call.colour = colour;
    if (failSolidBrush) return nullptr;
    brushes_.push_back(BrushInfo{colour, false});
    BrushHandle h = MakeHandle<BrushHandle>(kSolidBrushTag, brushes_.size() - 1);
    call.handle = h;
    return h;
}

void FakeSurface::DeleteBrushHandle(BrushHandle brush) {
    Record(CallKind::DeleteBrush).handle = brush;
    long i = IndexIn(brush, kSolidBrushTag);
    if (i < 0 || static_cast<size_t>(i) >= brushes_.size()) return;
    BrushInfo& info = brushes_[static_cast<size_t>(i)];
    if (info.deleted) misuse.push_back("brush deleted twice");
    if (brush == brush_) misuse.push_back("delete of the selected brush");
    info.deleted = true;
}

BrushHandle FakeSurface::SelectBrushHandle(BrushHandle brush) {
    Record(CallKind::SelectBrush).handle = brush;
    if (!brush) return nullptr;
    long i = IndexIn(brush, kSolidBrushTag);
    // Stock brushes have index -1 here and pass; only handles in the solid range are checked
    // against the table.
    if (i >= 0 && (static_cast<size_t>(i) >= brushes_.size() || brushes_[static_cast<size_t>(i)].deleted)) {
        misuse.push_back("select of a dead brush");
        return nullptr;
    }
    BrushHandle old = brush_;
    brush_ = brush;
    return old;
}

// A deleted brush still reports its colour, so a record of a fill with one shows what it would
// have painted. Stock brushes other than white and black give kColourInvalid.
Colour FakeSurface::BrushColour(BrushHandle brush) const {
    if (brush == StockBrushOf(kWhiteBrush)) return kColourWhite;
    if (brush == StockBrushOf(kBlackBrush)) return kColourBlack;
    long i = IndexIn(brush, kSolidBrushTag);
    if (i < 0 || static_cast<size_t>(i) >= brushes_.size()) return kColourInvalid;
    return brushes_[static_cast<size_t>(i)].colour;
}

// Paints with the brush passed in, not the selected one. The record is filled in before the
// checks, so rejected fills are counted too.
bool FakeSurface::FillRectBrush(const Rect& rect, BrushHandle brush) {
    Call& call = Record(CallKind::FillRect);
    call.rect = rect;
    call.handle = brush;
    call.colour = BrushColour(brush);
    if (!brush) return false;
    long i = IndexIn(brush, kSolidBrushTag);
    if (i >= 0 && (static_cast<size_t>(i) >= brushes_.size() || brushes_[static_cast<size_t>(i)].deleted)) {
        misuse.push_back("fill with a dead brush");
        return false;
    }
    return true;
}

// Has no failure switch, unlike fonts and solid brushes. The style is kept in pens_ but not in the
// record.
PenHandle FakeSurface::CreatePenHandle(int style, int width, Colour colour) {
    Call& call = Record(CallKind::CreatePen);
    call.value = width;
    call.colour = colour;
    pens_.push_back(PenInfo{style, width, colour, false});
    PenHandle h = MakeHandle<PenHandle>(kPenTag, pens_.size() - 1);
    call.handle = h;
    return h;
}

void FakeSurface::DeletePenHandle(PenHandle pen) {
    Record(CallKind::DeletePen).handle = pen;
    long i = IndexIn(pen, kPenTag);
    if (i < 0 || static_cast<size_t>(i) >= pens_.size()) return;
    PenInfo& info = pens_[static_cast<size_t>(i)];
    if (info.deleted) misuse.push_back("pen deleted twice");
    if (pen == pen_) misuse.push_back("delete of the selected pen");
    info.deleted = true;
}

PenHandle FakeSurface::SelectPenHandle(PenHandle pen) {
    Record(CallKind::SelectPen).handle = pen;
    if (!pen) return nullptr;
    long i = IndexIn(pen, kPenTag);
    // A refused pen leaves pen_ alone, so later records go on showing the pen that was really
    // selected.
    if (i >= 0 && (static_cast<size_t>(i) >= pens_.size() || pens_[static_cast<size_t>(i)].deleted)) {
        misuse.push_back("select of a dead pen");
        return nullptr;
    }
    PenHandle old = pen_;
    pen_ = pen;
    return old;
}

bool FakeSurface::DrawRectangle(int left, int top, int right, int bottom) {
    Record(CallKind::Rectangle).rect = Rect{left, top, right, bottom};
    return true;
}

bool FakeSurface::BlitBitmap(BitmapHandle bitmap, int x, int y, int width, int height) {
    Call& call = Record(CallKind::Blit);
    call.handle = bitmap;
    // Size becomes edges: a 30 by 40 bitmap at 10, 20 is recorded as 10, 20, 40, 60.
    call.rect = Rect{x, y, x + width, y + height};
    return bitmap != nullptr;
}

bool FakeSurface::DrawGlyphsAt(const uint16_t* glyphs, const int32_t* x, int n, int y, const Rect& clip) {
    Call& call = Record(CallKind::DrawGlyphs);
    call.y = y;
    call.rect = clip;
    // A rejected call is already in the log with its y and clip, but with no glyphs.
    if (!glyphs || !x || n <= 0) return false;
    if (recording) {
        call.glyphs.assign(glyphs, glyphs + n);
        call.x.assign(x, x + n);
    }
    return true;
}

bool FakeSurface::GlyphIndexOf(char16_t unit, uint16_t* glyph) {
    Call& call = Record(CallKind::GlyphIndex);
    call.units.assign(1, unit);
    const int g = glyphFn ? glyphFn(SpecOf(font_), unit) : unit;
    // The glyph must fit 16 bits, so -1 for no glyph and values above 0xFFFF both fail and leave
    // the output untouched.
    if (g < 0 || g > 0xFFFF || !glyph) return false;
    *glyph = static_cast<uint16_t>(g);
    return true;
}

int FakeSurface::ShapeCluster(const char16_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs) {
    Call& call = Record(CallKind::Shape);
    if (units && n > 0 && recording) call.units.assign(units, static_cast<size_t>(n));
    if (!shapeFn || !units || n <= 0 || !glyphs || maxGlyphs <= 0) return 0;
    const int got = shapeFn(SpecOf(font_), units, n, glyphs, maxGlyphs);
    // A count outside 0 to maxGlyphs from shapeFn becomes 0, the same answer as no shaping, so a
    // caller never reads past its own array.
    return got < 0 || got > maxGlyphs ? 0 : got;
}
