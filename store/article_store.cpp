#include "store/article_store.h"

#include <cstddef>
#include <cstring>

#include "base/alloc.h"
#include "base/resources.h"

namespace {

inline uint16_t ReadBigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline void SetCode(int* code, int value) {
    if (code) *code = value;
}

// One bit (0x80) per byte, in memory order from the low byte, for each byte
// of word that is not a plain literal: 0x80..0xFF, or 0x01..0x08.
inline uint64_t NonLiteralBytes(uint64_t word) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "literal scan assumes little-endian loads");
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t low = word & ~kHigh;  // each byte 0..0x7F, no carries below
    const uint64_t atLeast9 = (low + 0x7777777777777777ull) & kHigh;
    const uint64_t nonZero = (low + 0x7F7F7F7F7F7F7F7Full) & kHigh;
    return (word & kHigh) | (nonZero & ~atLeast9);
}

}  // namespace

namespace {

// UnCompress; `into` (optional, of kArticleBufferBytes): the output buffer,
// kept on failure.
uint8_t* Decode(const uint8_t* packed, uint16_t packedLength, uint16_t textLength, int* code,
                uint8_t* into = nullptr) {
    if (textLength == 0) {
        SetCode(code, kNoTextLength);
        return nullptr;
    }
    auto* out = into ? into : static_cast<uint8_t*>(PlainAlloc(size_t(textLength) + kArticleTailBytes));
    if (!out) {
        SetCode(code, kLoadFailed);
        return nullptr;
    }
    if (!packed) packedLength = 0;

    const uint8_t* in = packed;
    const uint8_t* const inEnd = packed + packedLength;
    uint8_t* o = out;
    uint8_t* const oEnd = out + textLength;

    // Bulk of the stream, while the longest step (7 literals, then a token of
    // up to 9 input bytes and a 16-byte over-copy) fits: no token needs to be
    // cut, and copies use fixed sizes. Bytes stored past a token are
    // overwritten by the tokens after it.
    while (oEnd - o >= 24 && inEnd - in >= 17) {
        // Up to 8 plain literals at once: most stretches between other
        // tokens are short, and this keeps their length off the branches.
        uint64_t word;
        std::memcpy(&word, in, 8);
        const uint64_t others = NonLiteralBytes(word);
        const size_t k = others ? static_cast<size_t>(__builtin_ctzll(others)) >> 3 : 8;
        std::memcpy(o, &word, 8);
        o += k;
        in += k;
        if (k == 8) continue;

        const unsigned t = *in++;
        if (t < 0x80) {  // literal run of 1..8
            std::memcpy(o, in, 8);
            o += t;
            in += t;
        } else if (t < 0xC0) {
            const unsigned v = (t << 8) | *in++;
            const size_t distance = (v >> 3) & 0x7FF;
            const size_t n = (v & 7) + 3;
            // distance - 1 wraps for 0, so one compare covers 0 and too far back.
            if (distance - 1 >= static_cast<size_t>(o - out)) goto done;
            const uint8_t* src = o - distance;
            if (distance >= 8) {
                // Two steps of 8 so that the second reads what the first wrote.
                std::memcpy(o, src, 8);
                std::memcpy(o + 8, src + 8, 8);
            } else {
                for (size_t i = 0; i < n; ++i) o[i] = src[i];
            }
            o += n;
        } else {
            o[0] = ' ';
            o[1] = static_cast<uint8_t>(t ^ 0x80);
            o += 2;
        }
    }

    // The tail: every token stops at the output end; once full, leftover
    // input is ignored.
    while (o < oEnd && in < inEnd) {
        const unsigned t = *in++;
        if (t < 0x80) {
            if (t == 0 || t > 8) {
                *o++ = static_cast<uint8_t>(t);
                continue;
            }
            if (static_cast<size_t>(inEnd - in) < t) break;  // run beyond the input
            size_t n = t;
            if (n > static_cast<size_t>(oEnd - o)) n = oEnd - o;
            std::memcpy(o, in, n);
            o += n;
            in += t;
        } else if (t < 0xC0) {
            if (in == inEnd) break;  // truncated back-reference
            const unsigned v = (t << 8) | *in++;
            const size_t distance = (v >> 3) & 0x7FF;
            size_t n = (v & 7) + 3;
            if (distance == 0 || distance > static_cast<size_t>(o - out)) break;
            if (n > static_cast<size_t>(oEnd - o)) n = oEnd - o;
            const uint8_t* src = o - distance;
            if (distance >= n) {
                std::memcpy(o, src, n);
            } else {
                // Overlapping: the reference repeats bytes it is producing.
                for (size_t i = 0; i < n; ++i) o[i] = src[i];
            }
            o += n;
        } else {
            *o++ = ' ';
            if (o < oEnd) *o++ = static_cast<uint8_t>(t ^ 0x80);
        }
    }

done:
    if (o != oEnd) {
        if (out != into) PlainFree(out);
        SetCode(code, kShortOutput);
        return nullptr;
    }
    // Three zeros: a walk that meets a flags byte as the last decoded byte
    // still finds an empty text, its terminator and an ending flags byte.
    out[textLength] = 0;
    out[textLength + 1] = 0;
    out[textLength + 2] = 0;
    return out;
}

uint8_t* Load(int number, int* code, uint32_t* textLength, uint8_t* into = nullptr) {
    if (number < 1) return nullptr;
    const auto id = static_cast<uint16_t>(static_cast<unsigned>(number) + kArticleResourceBase);
    ResourceBytes resource{};
    const ResourceStatus status = FindRcData(id, &resource);
    if (status == ResourceStatus::kMissing) {
        SetCode(code, kNoResource);
        return nullptr;
    }
    if (status != ResourceStatus::kFound || resource.size == 0 || !resource.bytes) {
        SetCode(code, kLoadFailed);
        return nullptr;
    }
    // A resource too short to hold its header has a bad header.
    const uint8_t* header = resource.bytes;
    if (resource.size < kResourceHeaderSize || ReadBigEndian16(header) < 5) {
        SetCode(code, kBadHeader);
        return nullptr;
    }
    uint16_t packedLength = ReadBigEndian16(header + 6);
    if (packedLength == 0) {
        SetCode(code, kBadHeader);
        return nullptr;
    }
    const uint16_t length = ReadBigEndian16(header + 8);
    // A packedLength beyond the resource's real bytes is cut to what is there,
    // so decoding can never read past the resource.
    const uint32_t available = resource.size - kResourceHeaderSize;
    if (packedLength > available) packedLength = static_cast<uint16_t>(available);
    uint8_t* article = Decode(header + kResourceHeaderSize, packedLength, length, code, into);
    if (article && textLength) *textLength = length;
    return article;
}

}  // namespace

uint8_t* UnCompress(const uint8_t* packed, uint16_t packedLength, uint16_t textLength, int* code) {
    return Decode(packed, packedLength, textLength, code);
}

uint8_t* LoadArticleWithLength(int number, int* code, uint32_t* textLength) {
    return Load(number, code, textLength);
}

uint8_t* LoadArticleQuietly(int32_t number, uint8_t* buffer) {
    return Load(number, nullptr, nullptr, buffer);
}

uint8_t* LoadArticle(int number, int* code) {
    return LoadArticleWithLength(number, code, nullptr);
}
