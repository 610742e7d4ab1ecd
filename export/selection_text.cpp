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
constexpr char kSinglePar[] = "\\par\r\n";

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

}  // namespace

char16_t* SelectionText(const uint8_t* text, int32_t from, int32_t to, DisplayMode mode, uint32_t* count) {
    if (count) *count = 0;
    if (!text || to <= from) return nullptr;
    const DisplayMode render = ClipboardRenderMode(mode);
    std::vector<char16_t> out;
    out.reserve(size_t(to - from) * 2);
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
            out.push_back(u'\r');
            out.push_back(u'\n');
        }
        pieces = true;
        if (end <= start) continue;
        const DisplayMode m = IsRuleRecord(r.flags) ? DisplayMode{render.displayBase, false} : render;
        // The codes hold no 0, so the units are the codes and the extra ones.
        int32_t extra = 0;
        const char16_t* units = MapToDisplay(piece + start, end - start, m, &conversion, &extra);
        failed = !units;
        if (units) out.insert(out.end(), units, units + (end - start) + extra);
    }
    PlainFree(conversion.units);
    if (failed || !pieces) return nullptr;
    auto* units = static_cast<char16_t*>(AllocOrAbort((out.size() + 1) * sizeof(char16_t)));
    if (!units) return nullptr;
    if (!out.empty()) std::memcpy(units, out.data(), out.size() * sizeof(char16_t));
    units[out.size()] = 0;
    if (count) *count = uint32_t(out.size());
    return units;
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
    if (length) *length = 0;
    if (!units) return nullptr;
    // Each paragraph is written alone, its closing break cut to one \par:
    // a pass for the size, then one writing into the block.
    constexpr uint32_t kBreakLength = sizeof kRtfParagraphBreak - 1;
    constexpr uint32_t kParLength = sizeof kSinglePar - 1;
    // One copy with each break ended by a NUL: every paragraph is a string.
    const uint32_t n = UnitLength(units);
    std::vector<char16_t> copy(units, units + n + 1);
    std::vector<uint32_t> starts{0};
    for (uint32_t i = 0; i < n; ++i) {
        if (copy[i] != u'\r' && copy[i] != u'\n') continue;
        // A CR LF pair is one break, any other CR or LF one each.
        const bool pair = copy[i] == u'\r' && copy[i + 1] == u'\n';
        copy[i] = 0;
        if (pair) copy[++i] = 0;
        starts.push_back(i + 1);
    }
    auto each = [&](auto&& visit) {
        for (uint32_t p : starts) visit(copy.data() + p);
    };
    uint64_t total = 0;
    each([&](const char16_t* text) { total += RtfBodySize(text) + kParLength; });
    if (total + kBreakLength + 1 > UINT32_MAX) return nullptr;
    // Room for the break each write puts at its end before it is cut.
    auto* out = static_cast<char*>(AllocOrAbort(size_t(total) + kBreakLength + 1));
    if (!out) return nullptr;
    uint32_t at = 0;
    each([&](const char16_t* text) {
        uint32_t written = WriteRtfBody(text, out + at);
        if (written >= kBreakLength &&
            std::memcmp(out + at + written - kBreakLength, kRtfParagraphBreak, kBreakLength) == 0)
            written -= kBreakLength;
        std::memcpy(out + at + written, kSinglePar, kParLength);
        at += written + kParLength;
    });
    out[at] = 0;
    if (length) *length = at;
    return out;
}
