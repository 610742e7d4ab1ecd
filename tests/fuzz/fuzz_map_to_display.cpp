// Arbitrary codes through MapToDisplay in every mode, with and without a
// buffer record, checking the unit count against ExtraUnits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/alloc.h"
#include "store/char_code.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

ConversionBuffer g_buffer{nullptr, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const int32_t kBases[] = {1488, 224, 97, 0, -1, 1489, 256};
    const uint8_t mode = data[0];
    const uint8_t countByte = data[1];
    const uint8_t failByte = data[2];
    std::vector<uint8_t> codes(data + 3, data + size);

    const DisplayMode displayMode{kBases[(mode & 0x0F) % (sizeof kBases / sizeof kBases[0])], (mode & 0x10) != 0};
    const bool useBuffer = mode & 0x20;

    // Counts beyond the codes are only allowed when a 0 stops the walk, as
    // for NUL-terminated strings; keep one after the codes.
    codes.push_back(0);
    int32_t count;
    if (mode & 0x40)
        count = int32_t(codes.size());  // runs onto the terminator
    else
        count = int32_t(countByte % codes.size()) - ((mode & 0x80) ? 3 : 0);

    if (failByte < 8) SetAllocFailAfter(failByte % 3 + 1);
    int32_t extra = 12345;
    char16_t* out = MapToDisplay(codes.data(), count, displayMode, useBuffer ? &g_buffer : nullptr, &extra);
    SetAllocFailAfter(0);
    if (!out) {
        Check(!useBuffer || (g_buffer.units == nullptr && g_buffer.capacity == 0));
        return 0;
    }

    int32_t consumed = 0;
    while (consumed < count && codes[consumed]) ++consumed;
    int32_t produced = 0;
    while (out[produced]) ++produced;
    // A unit 0 never comes out of a non-zero code, so the terminator is where
    // consumed + extra says.
    Check(produced == consumed + extra);
    if (displayMode.displayBase == 1488)
        Check(extra >= 0);
    else
        Check(extra <= 0);
    if (useBuffer)
        Check(out == g_buffer.units && g_buffer.capacity >= count);
    else
        PlainFree(out);
    return 0;
}
