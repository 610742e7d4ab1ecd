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

// The stored codes [start, end) of record as the copy takes them: the spaces
// at either end in reading order dropped, the label's gap cut to one space.
std::vector<uint8_t> PieceCodes(const uint8_t* text, const RecordText& r, int32_t start, int32_t end) {
    int32_t labelEnd = 0, gapEnd = 0;
    const bool labelled = RecordLabelGap(text, r, &labelEnd, &gapEnd);
    std::vector<uint8_t> codes;
    codes.reserve(size_t(end - start));
    for (int32_t o = start; o < end; ++o) {
        const int32_t place = ReadingPlace(r, o);
        // The first space of the gap in reading order is the one kept.
        if (labelled && place > labelEnd && place < gapEnd) continue;
        codes.push_back(text[o]);
    }
    size_t lo = 0, hi = codes.size();
    while (lo < hi && codes[lo] == ' ') ++lo;
    while (hi > lo && codes[hi - 1] == ' ') --hi;
    return std::vector<uint8_t>(codes.begin() + lo, codes.begin() + hi);
}

bool Append(std::vector<char16_t>* out, const char16_t* units) {
    if (!units) return false;
    for (const char16_t* u = units; *u; ++u) out->push_back(*u);
    return true;
}

}  // namespace

char16_t* SelectionText(const uint8_t* text, int32_t from, int32_t to, DisplayMode mode, uint32_t* count) {
    if (count) *count = 0;
    if (!text || to <= from) return nullptr;
    const DisplayMode render = ClipboardRenderMode(mode);
    std::vector<char16_t> out;
    ConversionBuffer conversion{nullptr, 0};
    bool pieces = false, failed = false;
    int32_t position = 0;
    RecordText r{};
    while (!failed && NextRecordText(text, &position, &r)) {
        if (r.start >= to) break;
        std::vector<uint8_t> codes;
        if (IsRuleRecord(r.flags)) {
            // A rule between two pieces of the passage.
            if (r.start < from) continue;
            codes.assign(size_t(SeparatorDashes(r.second)), '-');
        } else {
            const int32_t a = std::max(from, r.start), b = std::min(to, r.start + r.length);
            if (b <= a) continue;
            const int32_t s = ReadingPlace(r, b - 1), e = ReadingPlace(r, a);
            codes = PieceCodes(text, r, std::min(s, e), std::max(s, e) + 1);
        }
        if (pieces) {
            out.push_back(u'\r');
            out.push_back(u'\n');
        }
        pieces = true;
        if (codes.empty()) continue;
        codes.push_back(0);
        const DisplayMode m = IsRuleRecord(r.flags) ? DisplayMode{render.displayBase, false} : render;
        failed =
            !Append(&out, MapToDisplay(codes.data(), int32_t(codes.size() - 1), m, &conversion, nullptr));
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
    // Each paragraph is written alone; its closing break becomes one \par.
    std::vector<char> body;
    std::vector<char16_t> paragraph;
    const char16_t* p = units;
    constexpr uint32_t kBreakLength = sizeof kRtfParagraphBreak - 1;
    for (;;) {
        paragraph.clear();
        while (*p && *p != u'\r' && *p != u'\n') paragraph.push_back(*p++);
        paragraph.push_back(0);
        const uint32_t size = RtfBodySize(paragraph.data());
        std::vector<char> part(size_t(size) + 1);
        const uint32_t written = WriteRtfBody(paragraph.data(), part.data());
        uint32_t keep = written;
        if (keep >= kBreakLength &&
            std::memcmp(part.data() + keep - kBreakLength, kRtfParagraphBreak, kBreakLength) == 0)
            keep -= kBreakLength;
        body.insert(body.end(), part.begin(), part.begin() + keep);
        body.insert(body.end(), kSinglePar, kSinglePar + sizeof kSinglePar - 1);
        if (*p == u'\r' && p[1] == u'\n')
            p += 2;
        else if (*p)
            ++p;
        else
            break;
    }
    auto* out = static_cast<char*>(AllocOrAbort(body.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, body.data(), body.size());
    out[body.size()] = 0;
    if (length) *length = uint32_t(body.size());
    return out;
}
