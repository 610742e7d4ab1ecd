/*
 * Turns NUL-terminated UTF-16 text into an RTF body and joins that body to a new document or to
 * RTF already held. EmitBody makes the formatting decisions and runs against two sinks, one
 * counting and one storing, so a buffer sized by the first run fits the second exactly. The block
 * is built in the same two steps: PlanRtfBlock decides what is kept and how many bytes are needed,
 * the caller provides them, and WriteRtfBlock follows the plan.
 */
#include "export/rtf_writer.h"

#include <cstring>

#include "base/alloc.h"

// The lowest key must stay in the first row, because FindDecomposition rejects smaller units by
// it. The base letter must stay first among the parts: StripPoints keeps parts[0] alone.
const DecompositionRow kDecompositionTable[] = {
    {0xFB2A, {0x05E9, 0x05C1, 0}},      {0xFB2B, {0x05E9, 0x05C2, 0}},
    {0xFB2C, {0x05E9, 0x05BC, 0x05C1}}, {0xFB2D, {0x05E9, 0x05BC, 0x05C2}},
    {0xFB30, {0x05D0, 0x05BC, 0}},      {0xFB31, {0x05D1, 0x05BC, 0}},
    {0xFB32, {0x05D2, 0x05BC, 0}},      {0xFB33, {0x05D3, 0x05BC, 0}},
    {0xFB34, {0x05D4, 0x05BC, 0}},      {0xFB35, {0x05D5, 0x05BC, 0}},
    {0xFB36, {0x05D6, 0x05BC, 0}},      {0xFB38, {0x05D8, 0x05BC, 0}},
    {0xFB39, {0x05D9, 0x05BC, 0}},      {0xFB3A, {0x05DA, 0x05BC, 0}},
    {0xFB3B, {0x05DB, 0x05BC, 0}},      {0xFB3C, {0x05DC, 0x05BC, 0}},
    {0xFB3E, {0x05DE, 0x05BC, 0}},      {0xFB40, {0x05E0, 0x05BC, 0}},
    {0xFB41, {0x05E1, 0x05BC, 0}},      {0xFB43, {0x05E3, 0x05BC, 0}},
    {0xFB44, {0x05E4, 0x05BC, 0}},      {0xFB46, {0x05E6, 0x05BC, 0}},
    {0xFB47, {0x05E7, 0x05BC, 0}},      {0xFB48, {0x05E8, 0x05BC, 0}},
    {0xFB49, {0x05E9, 0x05BC, 0}},      {0xFB4A, {0x05EA, 0x05BC, 0}},
    {0xFB4B, {0x05D5, 0x05B9, 0}},      {0, {0, 0, 0}},
};

namespace {

constexpr char16_t kLastHebrewLetter = 0x05EA;

// Five digits are enough for a char16_t, whose largest value is 65535.
uint32_t Digits(unsigned v) {
    return v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5;
}

// Counts what the write pass writes: the two passes share every rule.
struct CountSink {
    // 64 bits wide, so that RtfParagraphsBody can see a body too long for a 32-bit length.
    uint64_t n = 0;
    void Put(char) { ++n; }
    void Put(const char*, uint32_t len) { n += len; }
    void Escape(char16_t unit) { n += 2 + Digits(unit); }
};

// Has no bound of its own: out must hold what CountSink counted for the same input.
struct WriteSink {
    char* out;
    uint32_t n = 0;
    void Put(char c) { out[n++] = c; }
    void Put(const char* s, uint32_t len) {
        std::memcpy(out + n, s, len);
        n += len;
    }
    // "\u" and the unit's decimal value.
    void Escape(char16_t unit) {
        out[n++] = '\\';
        out[n++] = 'u';
        unsigned v = unit;
        const uint32_t digits = Digits(v);
        // The lowest digit comes first, so the places are filled from the right: 1488 puts 8 at n
        // + 3 and ends with 1 at n.
        for (uint32_t i = digits; i > 0; --i) {
            out[n + i - 1] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        n += digits;
    }
};

constexpr char kSingleBreak[] = "\\par\r\n";

// Breaks collapse a run of CR and LF into one paragraph break; with
// eachBreak every CR LF pair, lone CR and lone LF is one \par of its own.
template <bool eachBreak, typename Sink>
void EmitBody(const char16_t* units, Sink& sink) {
    bool afterEscape = false;  // the last thing written was a \u escape
    const char16_t* p = units;
    while (p && *p) {
        const char16_t u = *p;
        if (u == u' ') {
            uint32_t n = 0;
            while (*p == u' ') ++p, ++n;
            if (afterEscape) ++n;
            for (uint32_t i = 0; i < n; ++i) sink.Put(' ');
            afterEscape = false;
            continue;
        }
        if (u == u'\r' || u == u'\n') {
            if (eachBreak) {
                ++p;
                // After a CR in last place this reads the terminating NUL, so the look ahead stays
                // inside the text.
                if (u == u'\r' && *p == u'\n') ++p;
                sink.Put(kSingleBreak, sizeof kSingleBreak - 1);
            } else {
                while (*p == u'\r' || *p == u'\n') ++p;
                sink.Put(kRtfParagraphBreak, sizeof kRtfParagraphBreak - 1);
            }
            afterEscape = false;
            continue;
        }
        ++p;
        const bool plain = u >= 0x21 && u <= 0x7E && u != u'\\' && u != u'{' && u != u'}';
        const bool digit = u >= u'0' && u <= u'9';
        if (plain && !(digit && afterEscape)) {
            sink.Put(static_cast<char>(u));
            afterEscape = false;
            continue;
        }
        const DecompositionRow* row = u > kLastHebrewLetter ? FindDecomposition(u) : nullptr;
        if (row) {
            for (char16_t part : row->parts)
                if (part) sink.Escape(part);
        } else {
            sink.Escape(u);
        }
        afterEscape = true;
    }
    // Written for null or empty text too, so a body is never empty: 6 bytes with eachBreak, 10
    // without.
    if (eachBreak)
        sink.Put(kSingleBreak, sizeof kSingleBreak - 1);
    else
        sink.Put(kRtfParagraphBreak, sizeof kRtfParagraphBreak - 1);
}

bool StartsWith(const uint8_t* data, uint32_t length, const char* prefix, uint32_t prefixLength) {
    return length >= prefixLength && std::memcmp(data, prefix, prefixLength) == 0;
}

}  // namespace

const DecompositionRow* FindDecomposition(char16_t unit) {
    if (unit < kDecompositionTable[0].key) return nullptr;
    for (const DecompositionRow* row = kDecompositionTable; row->key; ++row)
        if (row->key == unit) return row;
    return nullptr;
}

uint32_t RtfBodySize(const char16_t* units) {
    CountSink sink;
    EmitBody<false>(units, sink);
    return static_cast<uint32_t>(sink.n);
}

uint32_t WriteRtfBody(const char16_t* units, char* out) {
    WriteSink sink{out};
    EmitBody<false>(units, sink);
    out[sink.n] = 0;
    return sink.n;
}

// Unlike RtfBody, which gives null units a lone paragraph break, this returns nullptr for them.
// The length is zeroed first and stays 0 on every failure.
char* RtfParagraphsBody(const char16_t* units, uint32_t* length) {
    if (length) *length = 0;
    if (!units) return nullptr;
    CountSink count;
    EmitBody<true>(units, count);
    // The NUL is included, so the length and the allocation size both stay within 32 bits.
    if (count.n + 1 > UINT32_MAX) return nullptr;
    auto* body = static_cast<char*>(AllocOrAbort(size_t(count.n) + 1));
    if (!body) return nullptr;
    WriteSink sink{body};
    EmitBody<true>(units, sink);
    body[sink.n] = 0;
    if (length) *length = sink.n;
    return body;
}

// length is set only on success; a caller must test the pointer before using it.
char* RtfBody(const char16_t* units, uint32_t* length) {
    const uint32_t size = RtfBodySize(units);
    auto* body = static_cast<char*>(AllocOrAbort(size_t(size) + 1));
    if (!body) return nullptr;
    const uint32_t written = WriteRtfBody(units, body);
    if (length) *length = written;
    return body;
}

RtfBlockPlan PlanRtfBlock(const uint8_t* old, uint32_t oldLength, uint32_t bodyLength) {
    RtfBlockPlan plan{0, true, false, 0};
    const uint32_t signature = sizeof kRtfSignature - 1;
    if (old && StartsWith(old, oldLength, kRtfSignature, signature)) {
        uint32_t keep = oldLength;
        // Trailing blanks go first because they may hide the closing brace. The loop stops at the
        // signature at the latest, since that ends in a letter.
        while (keep > 0) {
            const uint8_t c = old[keep - 1];
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t') break;
            --keep;
        }
        // Dropping one brace reopens the document's group for the new rows, and kRtfClosing closes
        // it again. "{\rtf1 a}" with CR LF is 11 bytes: the blanks leave 9, the brace 8.
        if (keep > 0 && old[keep - 1] == '}') --keep;
        plan.keep = keep;
        plan.header = false;
        // Our own documents set \uc0 in their header; anything else may not.
        plan.foreign = !StartsWith(old, oldLength, kRtfHeader, kRtfHeaderLength);
    }
    uint64_t size =
        plan.header ? kRtfHeaderLength
                    : uint64_t(plan.keep) + (plan.foreign ? kRtfForeignSeparatorLength : kRtfSeparatorLength);
    // The last 1 is the terminating NUL. A new document with a 10-byte body takes 180 + 10 + 3 + 1
    // = 194 bytes.
    size += uint64_t(bodyLength) + (sizeof kRtfClosing - 1) + 1;
    plan.size = size > UINT32_MAX ? 0 : static_cast<uint32_t>(size);
    return plan;
}

// Needs the same old block and bodyLength the plan was made from, and a plan whose size is not 0.
// With plan.header set, old is not read and may be null.
void WriteRtfBlock(const RtfBlockPlan& plan, const uint8_t* old, const char* body, uint32_t bodyLength,
                   uint8_t* out) {
    WriteSink sink{reinterpret_cast<char*>(out)};
    if (plan.header) {
        sink.Put(kRtfHeader, kRtfHeaderLength);
    } else {
        if (plan.keep) sink.Put(reinterpret_cast<const char*>(old), plan.keep);
        if (plan.foreign)
            sink.Put(kRtfForeignSeparator, kRtfForeignSeparatorLength);
        else
            sink.Put(kRtfSeparator, kRtfSeparatorLength);
    }
    if (bodyLength) sink.Put(body, bodyLength);
    sink.Put(kRtfClosing, sizeof kRtfClosing - 1);
    sink.Put('\0');
}
