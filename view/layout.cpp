#include <algorithm>
#include <cstring>

#include "base/alloc.h"
#include "view/text_view.h"

int GrowLineEntries(TextView* view, int index) {
    if (!view) return kGrowNoMemory;
    if (view->lines && index < view->capacity) return 0;
    const int capacity = view->lines ? view->capacity : 0;
    // The last step stops at the limit, so that an array that did not start
    // at a multiple of 128 still reaches it.
    const int grown = std::min(capacity + kLineGrowth, kMaxLineCapacity);
    LineEntry* lines = nullptr;
    if (grown > capacity) {
        size_t bytes = (static_cast<size_t>(grown) + 1) * sizeof(LineEntry);
        lines = static_cast<LineEntry*>(PlainAlloc(bytes));
        if (lines) {
            if (capacity) std::memcpy(lines, view->lines, static_cast<size_t>(capacity) * sizeof(LineEntry));
            std::memset(lines + capacity, 0, (static_cast<size_t>(grown - capacity) + 1) * sizeof(LineEntry));
        }
    }
    if (!lines) {
        if (view->lines) {
            int end = index < 0 ? 0 : index > capacity ? capacity : index;
            std::memset(&view->lines[end], 0, sizeof(LineEntry));
        }
        return kGrowNoMemory;
    }
    PlainFree(view->lines);
    view->lines = lines;
    view->capacity = static_cast<uint16_t>(grown);
    return 0;
}

int ComputeLastPageStart(TextView* view) {
    if (!view || !view->lines || view->rowCount == 0 || view->lineCount == 0) return -1;
    int32_t room = view->height;
    int32_t rows = 0;
    for (int i = view->lineCount - 1; i >= 0; --i) {
        const LineEntry& line = view->lines[i];
        const int32_t h = static_cast<int16_t>(line.height);
        if (h > room) break;
        room -= h;
        ++rows;
        if (line.flags & kRecordBlankRowAfter) {
            room -= h;
            ++rows;
        }
    }
    if (room < 0) --rows;  // the blank row that did not fit
    int32_t start = static_cast<int32_t>(view->rowCount) - rows;
    if (start < 0) start = 0;
    view->lastPageStart = static_cast<uint16_t>(start);
    return start;
}

int ResizeTextView(TextView* view, int width, int height) {
    if (!view) return -1;
    if (width <= 0 || height <= 0) return kResizeBadSize;
    view->width = width;
    view->height = height;
    return LayoutText(view, view->text, false);
}

namespace {

// A line's flags without its blank row. A record flagged 0x80 alone would
// leave 0, which ends the line list, so such lines take the style bit 0x01,
// which changes nothing on the screen.
uint8_t WithoutBlankRow(uint8_t flags) {
    const uint8_t kept = static_cast<uint8_t>(flags & ~kRecordBlankRowAfter);
    return kept ? kept : uint8_t{0x01};
}

bool ZeroWidthCode(uint8_t c) {
    return !((c >= 16 && c <= 20) || (c >= 32 && c <= 127));
}

struct LineMetrics {
    int32_t height;
    int32_t maxCharWidth;
};

LineMetrics CurrentMetrics(Surface* dc) {
    TextMetrics tm{};
    if (!dc->GetMetrics(&tm)) return LineMetrics{0, 0};
    return LineMetrics{tm.tmHeight, tm.tmMaxCharWidth};
}

// One layout run: the state the record walk carries from line to line.
class Layout {
public:
    Layout(TextView* view, const uint8_t* text, size_t size) : view_(view), text_(text), size_(size) {}
    ~Layout() { PlainFree(scratch_); }

    // kLayoutDone or kLayoutNoMemory; lines_ and rows_ say how far it got.
    int Run();
    int lines() const { return index_; }
    int32_t rows() const { return rows_; }

private:
    int Rule(uint8_t flags, uint8_t second, int32_t textOffset);
    int Paragraph(uint8_t flags, uint8_t second, int32_t textOffset, int32_t length);
    void Measure(const uint8_t* codes, int32_t* width, int32_t* count) const;
    void MeasureLine(const uint8_t* codes, int32_t allowance, int32_t* width, int32_t* count) const;
    LineEntry* NextEntry();

    TextView* view_;
    const uint8_t* text_;
    size_t size_;  // what may be read of text_
    uint8_t* scratch_ = nullptr;
    int32_t scratchSize_ = 0;
    int index_ = 0;     // next line index
    int32_t rows_ = 0;  // blank rows so far (lines are added at the end)
    uint32_t style_ = 1;
    LineMetrics metrics_{0, 0};
    int32_t margin_ = 0;
    int level_ = 0;
    bool display_ = false;  // measuring display-order text
};

LineEntry* Layout::NextEntry() {
    // Beyond the largest array the layout ends as if memory ran out.
    if (index_ >= view_->capacity && GrowLineEntries(view_, index_) != 0) return nullptr;
    return &view_->lines[index_];
}

void Layout::Measure(const uint8_t* codes, int32_t* width, int32_t* count) const {
    if (display_)
        SumGlyphWidths(view_->widths, codes, width, count);
    else
        MeasureFit(view_->dc, TextViewMode(view_), codes, width, count);
}

// The fit of a line, measuring a run of codes only a little longer than can
// fit, so that a long record is not measured whole for each of its lines. A
// run measures as the same codes do at the head of a longer one, so a fit that
// stops inside the run is the fit of the whole rest; one that takes the whole
// run measures again with twice as many.
void Layout::MeasureLine(const uint8_t* codes, int32_t allowance, int32_t* width, int32_t* count) const {
    const int32_t wanted = *count;
    int32_t run = std::max(allowance, int32_t{0}) / 2 + 64;  // a hanging line's allowance can be below 0
    for (;;) {
        if (run > wanted) run = wanted;
        int32_t n = run;
        int32_t w = allowance;
        Measure(codes, &w, &n);
        if (n < run || run == wanted) {
            *width = w;
            *count = n;
            return;
        }
        run = run > wanted / 2 ? wanted : run * 2;
    }
}

int Layout::Run() {
    metrics_ = CurrentMetrics(view_->dc);
    uint8_t previousSecond = 0;
    // The checked walk: a record never reaches past what may be read.
    RecordWalker walker(text_, size_);
    ArticleRecord record;
    while (walker.Next(&record)) {
        const uint8_t flags = record.flags;
        const uint8_t second = record.second;
        const int32_t textOffset = static_cast<int32_t>(record.offset) + 2;
        const int32_t length = static_cast<int32_t>(record.length);
        // Line offsets are 16-bit: an article running past them ends here.
        if (textOffset + length > 0xFFFF) break;
        const int level = second >> kSecondLabelShift;
        if (level > 0 && length > 0 && text_[textOffset] == ' ' && index_ > 0) {
            // Continues the previous paragraph: no label, same indentation.
            margin_ += (second & kSecondMarginMask) - (previousSecond & kSecondMarginMask);
            if (margin_ < 0) margin_ = 0;
            level_ = 0;
        } else {
            margin_ = second;
            level_ = level;
        }
        int result = IsRuleRecord(flags) ? Rule(flags, second, textOffset)
                                         : Paragraph(flags, second, textOffset, length);
        if (result != kLayoutDone) return result;
        previousSecond = second;
    }
    return kLayoutDone;
}

int Layout::Rule(uint8_t flags, uint8_t second, int32_t textOffset) {
    if (second == 0) return kLayoutDone;
    LineEntry* line = NextEntry();
    if (!line) return kLayoutNoMemory;
    const int32_t width = view_->width;
    int32_t length =
        second <= 160 ? second : static_cast<int32_t>((second - 160) * static_cast<int64_t>(width) * 2 / 100);
    if (length > width) length = width;
    if (length < 0) length = 0;
    int32_t x;
    switch (flags & kRecordAlignMask) {
        case kRecordAlignRight:
            x = view_->left + width - length;
            break;
        case kRecordAlignCentre:
            x = view_->left + (width - length) / 2;
            break;
        default:
            x = view_->left;
            break;
    }
    line->offset = static_cast<uint16_t>(textOffset);
    line->count = 0;
    line->x = static_cast<uint16_t>(x);
    line->labelWidth = 0;
    line->width = static_cast<uint16_t>(length);
    line->height = static_cast<uint16_t>(metrics_.height);
    line->flags = flags;
    if (flags & kRecordBlankRowAfter) ++rows_;
    ++index_;
    return kLayoutDone;
}

// Breaks one text record into lines. When not even one code fits the
// allowance, a line still takes one code (and the zero-width codes after it),
// and a labelled first line with no room takes its label alone, so every code
// ends up in exactly one line and the walk always advances.
int Layout::Paragraph(uint8_t flags, uint8_t second, int32_t textOffset, int32_t length) {
    Surface* dc = view_->dc;
    if ((flags & kRecordStyleMask) != (style_ & kRecordStyleMask)) {
        SelectStyle(view_, flags);  // the layout puts back only the font it displaced first
        metrics_ = CurrentMetrics(dc);
        style_ = flags;
    }
    int32_t remain = length;
    int32_t labelWidth = 0;
    if (level_ > 0) {
        margin_ = second & kSecondMarginMask;
        labelWidth = (level_ + 1) * metrics_.maxCharWidth / 2;
        if (labelWidth < 0) labelWidth = 0;
    }
    const int32_t width = view_->width;
    // An empty record makes no line, but its margin is what a continuation
    // record after it moves from.
    if (margin_ >= width) margin_ = 0;
    if (length == 0) return kLayoutDone;
    display_ = (flags & kRecordDisplayOrder) != 0;
    const uint8_t* s = text_ + textOffset;
    if (display_) {
        // Break a reversed copy: taken in that order the text reads forward.
        if (length + 1 > scratchSize_) {
            PlainFree(scratch_);
            scratchSize_ = 0;
            scratch_ = static_cast<uint8_t*>(PlainAlloc(static_cast<size_t>(length) + 1));
            if (!scratch_) return kLayoutNoMemory;
            scratchSize_ = length + 1;
        }
        for (int32_t i = 0; i < length; ++i) scratch_[i] = s[length - 1 - i];
        scratch_[length] = 0;
        s = scratch_;
    }
    int32_t lastText = length - 1;  // past it only spaces remain
    while (lastText >= 0 && s[lastText] == ' ') --lastText;

    int32_t q = 0;
    for (;;) {
        while (q < length && s[q] == ' ') {
            ++q;
            --remain;
        }
        if (q >= length) break;
        LineEntry* line = NextEntry();
        if (!line) return kLayoutNoMemory;
        int32_t allowance = width - margin_;
        int32_t n = remain;
        int32_t labelLength = 0;
        if (labelWidth != 0) {
            int32_t e = q;
            while (e < length && s[e] != ' ') ++e;
            while (e < length && s[e] == ' ') ++e;
            labelLength = e - q;
            n -= labelLength;
            allowance -= labelWidth;
            if (allowance < 0) allowance = 0;
        }
        const int32_t start = q + labelLength;
        const int32_t wanted = n;
        int32_t lineWidth = allowance;
        MeasureLine(s + start, allowance, &lineWidth, &n);
        if (n < wanted && s[start + n] != ' ') {
            // The line would cut a word: end it at the last space or hyphen.
            for (int32_t k = n - 1; k >= 1; --k) {
                const uint8_t c = s[start + k];
                if (c == ' ' || c == '-') {
                    n = c == ' ' ? k : k + 1;
                    lineWidth = allowance;
                    Measure(s + start, &lineWidth, &n);
                    break;
                }
            }
        }
        if (n == 0 && wanted > 0 && labelWidth == 0) {
            // No room for even one code: take one anyway, with its points.
            n = 1;
            while (n < wanted && ZeroWidthCode(s[start + n])) ++n;
            lineWidth = 0x7FFF;
            Measure(s + start, &lineWidth, &n);
            if (n == 0) n = 1;  // a failed measure still advances
        }
        const int32_t shift = labelWidth + margin_;
        int32_t x;
        switch (flags & kRecordAlignMask) {
            case kRecordAlignRight:
                x = view_->left + width - shift - lineWidth;
                break;
            case kRecordAlignCentre:
                x = view_->left + margin_ + (width - shift - lineWidth) / 2;
                break;
            default:
                x = view_->left + shift;
                break;
        }
        // Only a line forced past its allowance can start left of the view;
        // keep it in sight (and in 16 bits).
        if (x < view_->left) x = view_->left;
        if (x < 0) x = 0;
        if (x > 0xFFFF) x = 0xFFFF;
        line->offset = static_cast<uint16_t>(display_ ? textOffset + length - start - n : textOffset + q);
        line->count = static_cast<uint16_t>(n);
        line->x = static_cast<uint16_t>(x);
        line->labelWidth = static_cast<uint16_t>(labelWidth);
        line->width = static_cast<uint16_t>(lineWidth);
        line->height = static_cast<uint16_t>(metrics_.height);
        margin_ = shift;  // later lines hang beside the label column
        n += labelLength;
        labelWidth = 0;
        // Trailing spaces do not make another line, so the last line is the
        // one that reaches past the last non-space code.
        if (q + n > lastText) {
            line->flags = flags;
            if (flags & kRecordBlankRowAfter) ++rows_;
        } else {
            line->flags = WithoutBlankRow(flags);
        }
        q += n;
        remain -= n;
        ++index_;
    }
    return kLayoutDone;
}

}  // namespace

namespace {
// How far a text whose length is not given may be read: through the flags
// byte 0 that ends it, where its records' terminators lead.
size_t ArticleExtent(const uint8_t* text) {
    size_t p = 0;
    while (text[p] != 0) {
        p += 2;
        while (text[p] != 0) ++p;
        ++p;
    }
    return p + 1;
}
}  // namespace

int LayoutText(TextView* view, uint8_t* text, bool release) {
    if (!view) return kLayoutNoView;
    size_t size = 0;
    if (text) size = (text == view->text && view->textBytes) ? view->textBytes : ArticleExtent(text);
    return LayoutTextSized(view, text, size, release);
}

int LayoutTextSized(TextView* view, uint8_t* text, size_t size, bool release) {
    if (!view) return kLayoutNoView;
    // A text that cannot be laid out is refused before anything changes, so
    // the view goes on showing what it had.
    if (text && (size < 3 || text[0] == 0 || (!IsRuleRecord(text[0]) && text[2] == 0))) return kLayoutBadData;
    view->hitStart = 0;
    view->hitEnd = 0;
    // A selection belongs to the article it was made in; a new layout of the
    // same text keeps it.
    if (text != view->text) view->selection.from = view->selection.to = 0;
    view->rowCount = 0;
    view->lastPageStart = 0;
    if (!text) {
        if (release) {
            PlainFree(view->text);
            view->text = nullptr;
            view->textBytes = 0;
        }
        return kLayoutNoText;
    }
    if (release) {
        if (view->text != text) PlainFree(view->text);
        view->text = nullptr;
        view->textBytes = 0;
    }
    if (!view->dc) return kLayoutNoMemory;
    if (!view->lines || view->capacity == 0) {
        PlainFree(view->lines);
        view->lines = nullptr;
        view->capacity = 0;
        if (GrowLineEntries(view, 0) != 0) {
            view->lineCount = 0;
            return kLayoutNoMemory;
        }
    }

    FontHandle displaced = SelectStyle(view, kStylePlain);
    int result;
    int lines;
    int32_t blankRows;
    {
        Layout layout(view, text, size);
        result = layout.Run();
        lines = layout.lines();
        blankRows = layout.rows();
    }
    std::memset(&view->lines[lines], 0, sizeof(LineEntry));
    int32_t rows = lines + blankRows;
    if (result == kLayoutDone && lines > 0 && (view->lines[lines - 1].flags & kRecordBlankRowAfter)) {
        view->lines[lines - 1].flags =
            WithoutBlankRow(view->lines[lines - 1].flags);  // no blank row ends the article
        --rows;
    }
    if (result == kLayoutDone && rows > 0xFFFF) result = kLayoutNoMemory;
    if (result == kLayoutDone) {
        view->lineCount = static_cast<uint16_t>(lines);
        view->rowCount = static_cast<uint16_t>(rows);
        view->text = text;
        view->textBytes = static_cast<uint32_t>(size);
        ComputeLastPageStart(view);
    } else if (view->text && view->text != text) {
        // The view kept an older text: lines of the new one must not be
        // painted over it.
        view->lines[0] = LineEntry{};
        view->lineCount = 0;
    } else {
        view->lineCount = static_cast<uint16_t>(lines);
        view->rowCount = static_cast<uint16_t>(rows > 0xFFFF ? 0xFFFF : rows);
        ComputeLastPageStart(view);
    }
    if (view->dc) view->dc->SelectFontHandle(displaced);
    return result;
}
