#include "export/selection_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/alloc.h"
#include "export/clipboard_text.h"
#include "export/rtf_writer.h"
#include "store/article_records.h"
#include "view/selection.h"

namespace {

constexpr char16_t kFirstMark = 0x0591;
constexpr char16_t kLastMark = 0x05C7;
constexpr char16_t kFirstForm = 0xFB1D;
constexpr char16_t kLastForm = 0xFB4F;

// The stored codes [*start, *end) of record as the copy takes them: the
// spaces at either end dropped, and the label's gap cut to one space, in
// codes (then a copy) only when the gap is wider. The codes are at the
// pointer returned, from *start.
const uint8_t* PieceCodes(const uint8_t* text, const RecordText& r, int32_t* start, int32_t* end,
                          std::vector<uint8_t>* copy) {
    int32_t s = *start, e = *end;
    while (s < e && text[s] == ' ') ++s;
    while (e > s && text[e - 1] == ' ') --e;
    *start = s;
    *end = e;
    int32_t labelEnd = 0, gapEnd = 0;
    if (!RecordLabelGap(text, r, &labelEnd, &gapEnd) || gapEnd - labelEnd <= 1) return text;
    copy->clear();
    for (int32_t o = s; o < e; ++o) {
        const int32_t place = ReadingPlace(r, o);
        // The first space of the gap in reading order is the one kept.
        if (place > labelEnd && place < gapEnd) continue;
        copy->push_back(text[o]);
    }
    *start = 0;
    *end = int32_t(copy->size());
    copy->push_back(0);
    return copy->data();
}

// The units written so far, in one block that grows only when a piece would
// not fit: the first guess, two units a code, holds a whole article.
class UnitBlock {
public:
    ~UnitBlock() { PlainFree(units_); }
    bool Reserve(size_t capacity) {
        if (capacity <= capacity_) return true;
        if (capacity < 2 * capacity_) capacity = 2 * capacity_;
        auto* grown = static_cast<char16_t*>(AllocOrAbort(capacity * sizeof(char16_t)));
        if (!grown) return false;
        if (size_) std::memcpy(grown, units_, size_ * sizeof(char16_t));
        PlainFree(units_);
        units_ = grown;
        capacity_ = capacity;
        return true;
    }
    // Room for n more units and the NUL after them.
    char16_t* Room(size_t n) { return Reserve(size_ + n + 1) ? units_ + size_ : nullptr; }
    void Grew(size_t n) { size_ += n; }
    size_t Size() const { return size_; }
    char16_t* Release() {
        units_[size_] = 0;
        char16_t* units = units_;
        units_ = nullptr;
        return units;
    }

private:
    char16_t* units_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

}  // namespace

char16_t* SelectionText(const uint8_t* text, int32_t from, int32_t to, DisplayMode mode, uint32_t* count) {
    if (count) *count = 0;
    if (!text || to <= from) return nullptr;
    const DisplayMode render = ClipboardRenderMode(mode);
    // Places past the article's 64 KiB of offsets hold nothing.
    UnitBlock out;
    if (!out.Reserve(size_t(std::min(to - from, 0x10000)) * 2 + 1)) return nullptr;
    std::vector<uint8_t> codes;
    ConversionBuffer conversion{nullptr, 0};
    bool pieces = false, failed = false;
    int32_t position = 0;
    RecordText r{};
    while (!failed && NextRecordText(text, &position, &r)) {
        if (r.start >= to) break;
        const uint8_t* piece = nullptr;
        int32_t start = 0, end = 0;
        if (IsRuleRecord(r.flags)) {
            // A rule between two pieces of the passage.
            if (r.start < from) continue;
            codes.assign(size_t(SeparatorDashes(r.second)), '-');
            codes.push_back(0);
            piece = codes.data();
            end = int32_t(codes.size() - 1);
        } else {
            const int32_t a = std::max(from, r.start), b = std::min(to, r.start + r.length);
            if (b <= a) continue;
            const int32_t s = ReadingPlace(r, b - 1), e = ReadingPlace(r, a);
            start = std::min(s, e);
            end = std::max(s, e) + 1;
            piece = PieceCodes(text, r, &start, &end, &codes);
        }
        if (pieces) {
            char16_t* at = out.Room(2);
            if (!at) {
                failed = true;
                break;
            }
            at[0] = u'\r';
            at[1] = u'\n';
            out.Grew(2);
        }
        pieces = true;
        if (end <= start) continue;
        const DisplayMode m = IsRuleRecord(r.flags) ? DisplayMode{render.displayBase, false} : render;
        // The codes hold no 0, so the units are the codes and the extra ones.
        int32_t extra = 0;
        const char16_t* units = MapToDisplay(piece + start, end - start, m, &conversion, &extra);
        const size_t n = size_t(end - start) + size_t(extra);
        char16_t* at = units ? out.Room(n) : nullptr;
        failed = !at;
        if (at) {
            std::memcpy(at, units, n * sizeof(char16_t));
            out.Grew(n);
        }
    }
    PlainFree(conversion.units);
    if (failed || !pieces) return nullptr;
    if (count) *count = uint32_t(out.Size());
    return out.Release();
}

uint32_t StripPoints(char16_t* units, uint32_t count) {
    if (!units) return 0;
    uint32_t w = 0;
    for (uint32_t i = 0; i < count; ++i) {
        char16_t u = units[i];
        if (u >= kFirstMark && u <= kLastMark) continue;
        if (u >= kFirstForm && u <= kLastForm) {
            const DecompositionRow* row = FindDecomposition(u);
            if (row) u = row->parts[0];
        }
        units[w++] = u;
    }
    if (w < count) units[w] = 0;
    return w;
}

char* SelectionRtfBody(const char16_t* units, uint32_t* length) {
    return RtfParagraphsBody(units, length);
}
