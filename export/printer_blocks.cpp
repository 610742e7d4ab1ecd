#include "export/printer_blocks.h"

namespace {

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A NUL-terminated string of units starting at byte offset, all inside size.
bool TerminatedAt(const uint8_t* block, size_t size, size_t offset, size_t maxUnits, std::u16string* out) {
    std::u16string s;
    for (size_t i = 0; i < maxUnits; ++i) {
        const size_t at = offset + 2 * i;
        if (at + 2 > size) return false;
        const char16_t u = Word(block + at);
        if (u == 0) {
            if (out) *out = s;
            return true;
        }
        s.push_back(u);
    }
    return false;
}

constexpr size_t kDevNamesWords = 4;

}  // namespace

bool DevModeUsable(const uint8_t* block, size_t size) {
    if (!block || size < kDevModeMinSize) return false;
    const size_t dmSize = Word(block + kDevModeSizeOffset);
    const size_t extra = Word(block + kDevModeDriverExtraOffset);
    if (dmSize < kDevModeMinSize || dmSize + extra > size) return false;
    return TerminatedAt(block, size, 0, kDevModeNameUnits, nullptr);
}

std::u16string DevModeDeviceName(const uint8_t* block, size_t size) {
    std::u16string name;
    if (!DevModeUsable(block, size) || !TerminatedAt(block, size, 0, kDevModeNameUnits, &name)) return u"";
    return name;
}

bool DevNamesDeviceName(const uint8_t* block, size_t size, std::u16string* name) {
    if (!block || size < 2 * kDevNamesWords) return false;
    const size_t offset = Word(block + 2);
    if (offset < kDevNamesWords) return false;
    std::u16string found;
    if (!TerminatedAt(block, size, 2 * offset, (size - 2 * offset) / 2, &found) || found.empty())
        return false;
    if (name) *name = found;
    return true;
}

namespace {

struct CommDlgError {
    uint32_t code;
    const char16_t* text;
};

constexpr CommDlgError kCommDlgErrors[] = {
    {0x0001, u"Struct Size"},
    {0x0002, u"Initialization"},
    {0x0003, u"No Template"},
    {0x0004, u"No hInstance"},
    {0x0005, u"Load String Failure"},
    {0x0006, u"Find Resource Failure"},
    {0x0007, u"Load Resource Failure"},
    {0x0008, u"Lock Resource Failure"},
    {0x0009, u"Memory Allocation Failure"},
    {0x000A, u"Memory Lock Failure"},
    {0x000B, u"No Hook"},
    {0x000C, u"RegisterWindowMessage Fail"},
    {0x1001, u"Setup Failure"},
    {0x1002, u"Parse Failure"},
    {0x1003, u"Return Default Failure"},
    {0x1004, u"Load Driver Failure"},
    {0x1005, u"GetDevMode Fail"},
    {0x1006, u"Init Failure"},
    {0x1007, u"No Printer Drivers Were Found"},
    {0x1008, u"No Default Printer"},
    {0x1009, u"DevMode and DevNames Are For Different Printers"},
    {0x100A, u"Create Information Context  Failure"},
    {0x100B, u"Printer Not Found"},
    {0x100C, u"Default Different"},
    {0xFFFF, u"Dialog Failure"},
};

}  // namespace

const char16_t* CommDlgErrorText(uint32_t code) {
    for (const CommDlgError& e : kCommDlgErrors)
        if (e.code == code) return e.text;
    return nullptr;
}
