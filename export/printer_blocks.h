// The blocks the page setup dialog hands over and the registry gives back:
// a stored DEVMODEW is checked before the dialog sees it, the device name is
// taken from DEVNAMES, and the dialog's error codes have their messages.
// Only offsets and sizes are used here, so the checks run natively too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/print_layout.h"

// DEVMODEW: dmDeviceName (32 units) at 0, dmSize at 68, dmDriverExtra at 70,
// dmFields at 72.
constexpr size_t kDevModeNameUnits = 32;
constexpr size_t kDevModeSizeOffset = 68;
constexpr size_t kDevModeDriverExtraOffset = 70;
// The fields the reader or a driver relies on before anything else: up to
// and including dmFields, which says which of the rest are valid.
constexpr size_t kDevModeMinSize = 76;

// True when a stored block is a DEVMODEW the dialog may be given: dmSize
// covers the fields read, dmSize + dmDriverExtra fits in the stored size,
// and dmDeviceName is terminated.
bool DevModeUsable(const uint8_t* block, size_t size);

// dmDeviceName of a block that DevModeUsable accepts.
std::u16string DevModeDeviceName(const uint8_t* block, size_t size);

// DEVNAMES: four 16-bit words (driver, device, output offsets in units from
// the block's start; default flag), then the strings. The device name, when
// its offset lies inside the block past the words and it is terminated
// there and not empty.
bool DevNamesDeviceName(const uint8_t* block, size_t size, std::u16string* name);

// A DEVNAMES block for a printer: the words, then the three strings. Empty
// when the strings do not fit the 16-bit offsets.
std::vector<uint8_t> MakeDevNames(const std::u16string& driver, const std::u16string& device,
                                  const std::u16string& output);

// True when a stored DEVNAMES block may go to the dialog with this DEVMODE:
// all three strings lie terminated inside the block, the device name is not
// empty, and it is dmDeviceName, or starts with it where dmDeviceName is
// full (it keeps only 31 units).
bool DevNamesMatchDevMode(const uint8_t* devNames, size_t devNamesSize, const uint8_t* devMode,
                          size_t devModeSize);

// The paper of the dialog in thousandths of an inch; when it is not known,
// the smaller of A4 and Letter each way.
struct PaperSize {
    int32_t width;
    int32_t height;
};
constexpr PaperSize kSmallestCommonPaper{8263, 11000};

// Each margin kept when it lies from 0 up to half the paper across it (left
// and right by the width, top and bottom by the height); any other becomes
// kDefaultPrintMarginValue.
PrintMargins BoundPrintMargins(const PrintMargins& margins, PaperSize paper);

// The page setup dialog's extended error code as its message; nullptr for
// every other code, 0 included.
const char16_t* CommDlgErrorText(uint32_t code);
