// Arbitrary registry values (any type, any bytes) through every read of the
// settings store and a load, save and second load, which must agree.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/memory_registry.h"
#include "settings/settings_store.h"
#include "base/message.h"
#include "base/platform.h"

namespace {
// The same list names the values planted and the values read back, so a planted record can be met
// by a reader expecting another type.
const char16_t* const kNames[] = {
    u"FontName",
    u"SearchString",
    u"FontSize",
    u"FontAsciiBase",
    u"LastPosition",
    u"Flags",
    u"Lesson",
    u"BottomSection",
    u"BottomSectionLastPosition",
    u"Bookmarks",
    u"Top",
    u"showCmd",
    u"DevMode",
    u"SurroundingGutter",
};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

void Check(bool ok) {
    if (!ok) std::abort();
}

// Answers at once, so a message raised by bad values cannot hold up a run.
int DropMessage(const MessageRequest&) { return kMessageOk; }

// Lives across runs because the backend is installed once by address.
MemoryRegistry g_reg;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetSettingsBackend(&g_reg);
    SetMessageSink(DropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryRegistry& reg = g_reg;
    // The save further down writes into this registry, so without clearing, one input's values
    // would leak into the next run.
    reg.Clear();

    // Records: name index, type, 16-bit length, bytes.
    size_t at = 0;
    while (at + 4 <= size) {
        const char16_t* name = kNames[data[at] % kNameCount];
        // One byte picks both name and key: 0x80 is 128, 128 % 14 is 2, so it plants FontSize
        // under kMakerKey.
        const char16_t* key = data[at] & 0x80 ? kMakerKey : kProductKey;
        uint32_t type = data[at + 1] % 13;
        size_t length = data[at + 2] | (size_t(data[at + 3]) << 8);
        at += 4;
        // A length past the input is cut to what is left, so `at` never passes `size`; the loop
        // condition keeps the subtraction from wrapping.
        if (length > size - at) length = size - at;
        reg.Put(key, name, type, data + at, length);
        at += length;
    }

    for (const char16_t* name : kNames) {
        ReadSettingInt(name, 7);
        char16_t* text = ReadSettingString(name);
        if (text) {
            size_t n = 0;
            while (text[n]) ++n;  // terminated inside its buffer (ASan checks)
            PlainFree(text);
        }
        uint32_t length = 0;
        uint8_t* bytes = ReadSettingBytes(name, &length);
        if (bytes) {
            // The volatile read keeps the compiler from dropping the loop, so a length larger than
            // the allocation shows up under ASan.
            for (uint32_t i = 0; i < length; ++i) (void)*(volatile uint8_t*)&bytes[i];
            PlainFree(bytes);
        }
        int marker = 0;
        void* block = ReadSettingBlock(name, &marker, &length);
        // The result may be the default passed in, here a stack variable, which must not be freed.
        if (block != &marker) PlainFree(block);
        uint8_t buffer[kSearchStringBytes];
        std::memset(buffer, 'x', sizeof buffer);
        // The buffer starts out terminated, so the check below holds if the copy leaves it alone
        // and fails if the copy overwrites the last zero without writing another.
        buffer[sizeof buffer - 1] = 0;
        CopySettingText(name, buffer, sizeof buffer);
        Check(std::memchr(buffer, 0, sizeof buffer) != nullptr);
    }
    ReadGutter();

    const StoredSettings first = LoadSettings();
    Check(std::memchr(first.searchString, 0, sizeof first.searchString) != nullptr);
    bool faceEnds = false;
    for (char16_t u : first.font.faceName) faceEnds |= u == 0;
    Check(faceEnds);

    // Saving what was loaded and loading again gives the same fields.
    SaveSettings(first);
    const StoredSettings second = LoadSettings();
    // Compares raw bytes, so units after the face name's terminator have to survive the round trip
    // too.
    Check(std::memcmp(&first.font, &second.font, sizeof first.font) == 0);
    Check(std::memcmp(first.searchString, second.searchString, sizeof first.searchString) == 0);
    Check(first.flags == second.flags && first.lesson == second.lesson &&
          first.bottomSection == second.bottomSection && first.lastPosition == second.lastPosition &&
          first.bottomLastPosition == second.bottomLastPosition);
    // Checked last, so it covers the keys opened by the single reads, both loads and the save.
    Check(reg.openKeys() == 0);
    return 0;
}
