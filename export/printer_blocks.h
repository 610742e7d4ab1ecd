// The blocks the page setup dialog hands over and the registry gives back:
// a stored DEVMODEW is checked before the dialog sees it, the device name is
// taken from DEVNAMES, and the dialog's error codes have their messages.
// Only offsets and sizes are used here, so the checks run natively too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

// The page setup dialog's extended error code as its message; nullptr for
// every other code, 0 included.
const char16_t* CommDlgErrorText(uint32_t code);
