// Small helpers for the store tests: message recording and resource building.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "store/message.h"

namespace store_test {

inline std::vector<MessageRequest>& Messages() {
    static std::vector<MessageRequest> messages;
    return messages;
}

inline void RecordMessage(const MessageRequest& request) { Messages().push_back(request); }

// A back-reference token: distance 1..2047, length 3..10.
inline std::vector<uint8_t> BackRef(unsigned distance, unsigned length) {
    const unsigned v = 0x8000u | (distance << 3) | (length - 3);
    return {uint8_t(v >> 8), uint8_t(v & 0xFF)};
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Header (storedSize, n, n, packedLength, textLength), packed bytes, trailer.
inline std::vector<uint8_t> MakeResource(const std::vector<uint8_t>& packed, uint16_t textLength, int number = 1,
                                         int storedSize = -1, int packedLength = -1, bool trailer = true) {
    const size_t total = 10 + packed.size() + (trailer ? 4 : 0);
    const unsigned stored = storedSize >= 0 ? unsigned(storedSize) : unsigned(total - 6);
    const unsigned plen = packedLength >= 0 ? unsigned(packedLength) : unsigned(packed.size());
    std::vector<uint8_t> r = {uint8_t(stored >> 8),     uint8_t(stored),     uint8_t(number >> 8),
                              uint8_t(number),          uint8_t(number >> 8), uint8_t(number),
                              uint8_t(plen >> 8),       uint8_t(plen),       uint8_t(textLength >> 8),
                              uint8_t(textLength)};
    r.insert(r.end(), packed.begin(), packed.end());
    if (trailer) r.insert(r.end(), 4, 0);
    return r;
}

}  // namespace store_test
