// Small helpers for the store tests: message recording and resource building.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/message.h"
#include "base/platform.h"

namespace store_test {

// One list for the whole test program, made on the first call. Nothing here empties it, so a test
// that counts messages has to clear it first.
inline std::vector<MessageRequest>& Messages() {
    static std::vector<MessageRequest> messages;
    return messages;
}

inline int RecordMessage(const MessageRequest& request) {
    Messages().push_back(request);
    return kMessageOk;
}

// A back-reference token: distance 1..2047, length 3..10.
inline std::vector<uint8_t> BackRef(unsigned distance, unsigned length) {
    // Distance 1, length 3 gives 0x8008; distance 2047, length 10 gives 0xBFFF. A distance of 2048
    // would reach bit 14 and make the first byte 0xC0, which PlainDecode reads as a space and a
    // letter.
    const unsigned v = 0x8000u | (distance << 3) | (length - 3);
    return {uint8_t(v >> 8), uint8_t(v & 0xFF)};
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Header (storedSize, n, n, packedLength, textLength), packed bytes, trailer.
inline std::vector<uint8_t> MakeResource(const std::vector<uint8_t>& packed, uint16_t textLength,
                                         int number = 1, int storedSize = -1, int packedLength = -1,
                                         bool trailer = true) {
    const size_t total = 10 + packed.size() + (trailer ? 4 : 0);
    // The stored size leaves out the first six bytes: 5 packed bytes with a trailer make 19 in all
    // and 13 here. A size or length of 0 or more is written as given, so a header can disagree
    // with its bytes.
    const unsigned stored = storedSize >= 0 ? unsigned(storedSize) : unsigned(total - 6);
    const unsigned plen = packedLength >= 0 ? unsigned(packedLength) : unsigned(packed.size());
    std::vector<uint8_t> r = {uint8_t(stored >> 8), uint8_t(stored),      uint8_t(number >> 8),
                              uint8_t(number),      uint8_t(number >> 8), uint8_t(number),
                              uint8_t(plen >> 8),   uint8_t(plen),        uint8_t(textLength >> 8),
                              uint8_t(textLength)};
    r.insert(r.end(), packed.begin(), packed.end());
    if (trailer) r.insert(r.end(), 4, 0);
    return r;
}

// The decoder written the plain way, one byte at a time, as the oracle for
// the store's fast one. Returns false where the stream is short or corrupt.
inline bool PlainDecode(const std::vector<uint8_t>& packed, size_t textLength, std::vector<uint8_t>* out) {
    out->clear();
    size_t i = 0;
    while (out->size() < textLength && i < packed.size()) {
        const unsigned t = packed[i++];
        if (t >= 1 && t <= 8) {
            // The whole run must be there, even if the text fills up before its end.
            if (i + t > packed.size()) return false;
            for (unsigned k = 0; k < t && out->size() < textLength; ++k) out->push_back(packed[i + k]);
            i += t;
        } else if (t < 0x80) {
            out->push_back(uint8_t(t));
        } else if (t < 0xC0) {
            if (i >= packed.size()) return false;
            const unsigned v = (t << 8) | packed[i++];
            const size_t d = (v >> 3) & 0x7FF, n = (v & 7) + 3;
            if (d == 0 || d > out->size()) return false;
            // Copying byte by byte lets a token reach into its own output: "ab" with distance 1,
            // length 3 becomes "abbbb".
            for (size_t k = 0; k < n && out->size() < textLength; ++k)
                out->push_back((*out)[out->size() - d]);
        } else {
            out->push_back(0x20);
            // 0xE1 gives a space and 0x61; the letter is dropped if the space filled the text.
            if (out->size() < textLength) out->push_back(uint8_t(t ^ 0x80));
        }
    }
    // Too little input fails here; input left over after a full text does not.
    return out->size() == textLength;
}

}  // namespace store_test
