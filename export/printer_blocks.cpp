/*
 * Checks and builds the DEVMODE and DEVNAMES byte blocks that carry a printer choice, bounds the
 * page margins and names the common dialog errors. The blocks may come from stored settings, so
 * sizes and offsets inside them are checked against the real length before use. TerminatedAt does
 * this for strings, and the functions that read names rest on it. DevNamesMatchDevMode compares
 * the names in both blocks, and MakeDevNames builds a new DEVNAMES when a caller has no matching
 * one.
 */
#include "export/printer_blocks.h"

namespace {

// Low byte first, read bytewise so that p needs no alignment: 0x34, 0x12 gives 0x1234.
uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A NUL-terminated string of units starting at byte offset, all inside size.
bool TerminatedAt(const uint8_t* block, size_t size, size_t offset, size_t maxUnits, std::u16string* out) {
    std::u16string s;
    for (size_t i = 0; i < maxUnits; ++i) {
        const size_t at = offset + 2 * i;
        // Checked before each read, so a string that runs to the end of the block without a
        // terminator fails. out is written only on success.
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
    // Both sizes are 16-bit, so the sum cannot overflow. With 220 and 500 the block must hold at
    // least 720 bytes; a longer one is accepted.
    if (dmSize < kDevModeMinSize || dmSize + extra > size) return false;
    return TerminatedAt(block, size, 0, kDevModeNameUnits, nullptr);
}

std::u16string DevModeDeviceName(const uint8_t* block, size_t size) {
    std::u16string name;
    // An empty result means either an unusable block or an empty name; callers cannot tell them
    // apart.
    if (!DevModeUsable(block, size) || !TerminatedAt(block, size, 0, kDevModeNameUnits, &name)) return u"";
    return name;
}

bool DevNamesDeviceName(const uint8_t* block, size_t size, std::u16string* name) {
    if (!block || size < 2 * kDevNamesWords) return false;
    const size_t offset = Word(block + 2);
    // Offsets count 16-bit units from the start of the block; one below 4 would point into the
    // offset words themselves.
    if (offset < kDevNamesWords) return false;
    std::u16string found;
    // If the offset lies past the end, the subtraction wraps to a huge count, but TerminatedAt
    // fails on its first bounds check before reading anything.
    if (!TerminatedAt(block, size, 2 * offset, (size - 2 * offset) / 2, &found) || found.empty())
        return false;
    if (name) *name = found;
    return true;
}

std::vector<uint8_t> MakeDevNames(const std::u16string& driver, const std::u16string& device,
                                  const std::u16string& output) {
    // The 3 is for the terminators. Driver "winspool", device "Office" and an empty output need 4
    // + 8 + 6 + 0 + 3 = 21 units, with offsets 4, 13 and 20.
    const size_t units = kDevNamesWords + driver.size() + device.size() + output.size() + 3;
    // The offsets are stored in 16 bits, so a larger block could not be addressed; the caller gets
    // an empty vector.
    if (units > 0xFFFF) return {};
    std::vector<uint8_t> block(units * 2, 0);
    size_t at = kDevNamesWords;
    // Writes the current position into the given offset word, then the string there. The position
    // is shared, so each string lands behind the one before.
    auto put = [&](size_t word, const std::u16string& s) {
        block[2 * word] = static_cast<uint8_t>(at & 0xFF);
        block[2 * word + 1] = static_cast<uint8_t>(at >> 8);
        for (char16_t u : s) {
            block[2 * at] = static_cast<uint8_t>(u & 0xFF);
            block[2 * at + 1] = static_cast<uint8_t>(u >> 8);
            ++at;
        }
        ++at;  // the terminator, already 0
    };
    put(0, driver);
    put(1, device);
    put(2, output);
    return block;
}

bool DevNamesMatchDevMode(const uint8_t* devNames, size_t devNamesSize, const uint8_t* devMode,
                          size_t devModeSize) {
    std::u16string device;
    if (!DevNamesDeviceName(devNames, devNamesSize, &device)) return false;
    // The device name is already checked; driver and output must also end inside the block, though
    // they may be empty.
    for (size_t word : {size_t(0), size_t(2)}) {
        const size_t offset = Word(devNames + 2 * word);
        if (offset < kDevNamesWords ||
            !TerminatedAt(devNames, devNamesSize, 2 * offset, (devNamesSize - 2 * offset) / 2, nullptr))
            return false;
    }
    // A kept name at full length matches any device name that begins with it; a shorter one was
    // not cut and must be equal.
    const std::u16string kept = DevModeDeviceName(devMode, devModeSize);
    if (kept.empty()) return false;
    // Only a name that filled dmDeviceName may have been cut there.
    return kept.size() < kDevModeNameUnits - 1 ? device == kept : device.compare(0, kept.size(), kept) == 0;
}

PrintMargins BoundPrintMargins(const PrintMargins& margins, PaperSize paper) {
    // One bad dimension replaces both, so width and height always belong to the same paper.
    if (paper.width <= 0 || paper.height <= 0) paper = kSmallestCommonPaper;
    auto bound = [](int32_t v, int32_t across) {
        // An unfit margin is replaced, not clamped: on paper 8500 wide, 4250 stays, while 4251 and
        // -1 become 1000. Zero is kept.
        return v >= 0 && v <= across / 2 ? v : kDefaultPrintMarginValue;
    };
    return PrintMargins{bound(margins.left, paper.width), bound(margins.top, paper.height),
                        bound(margins.right, paper.width), bound(margins.bottom, paper.height)};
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

// An unlisted code, 0 included, gives nullptr, and PrinterSetup then shows its own general text.
// The strings are literals and must not be freed.
const char16_t* CommDlgErrorText(uint32_t code) {
    for (const CommDlgError& e : kCommDlgErrors)
        if (e.code == code) return e.text;
    return nullptr;
}
