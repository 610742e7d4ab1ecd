#include "store/article_store.h"

#include <cstddef>
#include <cstring>

#include "settings/alloc.h"
#include "store/message.h"
#include "store/resources.h"

namespace {

inline uint16_t ReadBigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline void SetCode(int* code, int value) {
    if (code) *code = value;
}

}  // namespace

uint8_t* UnCompress(const uint8_t* packed, uint16_t packedLength, uint16_t textLength, int* code) {
    if (textLength == 0) {
        SetCode(code, kNoTextLength);
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(PlainAlloc(size_t(textLength) + 2));
    if (!out) {
        SetCode(code, kLoadFailed);
        return nullptr;
    }
    if (!packed) packedLength = 0;

    const uint8_t* in = packed;
    const uint8_t* const inEnd = packed + packedLength;
    uint8_t* o = out;
    uint8_t* const oEnd = out + textLength;

    // Every token stops at the output end; once full, leftover input is ignored.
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

    if (o != oEnd) {
        PlainFree(out);
        MessageRequest box;
        box.text = u"UnCompress() buffer error!";
        ShowMessage(box);
        SetCode(code, kShortOutput);
        return nullptr;
    }
    // The spare byte is zeroed too, so no byte of the buffer is left unset.
    out[textLength] = 0;
    out[textLength + 1] = 0;
    return out;
}

uint8_t* LoadArticleWithLength(int number, int* code, uint32_t* textLength) {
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
    uint8_t* article = UnCompress(header + kResourceHeaderSize, packedLength, length, code);
    if (article && textLength) *textLength = length;
    return article;
}

uint8_t* LoadArticle(int number, int* code) { return LoadArticleWithLength(number, code, nullptr); }
