// The settings store: the registry primitives (every call opens the key anew
// and closes it before returning), and a plain struct of the stored values,
// loaded once at start-up and saved once at exit. It touches no view, window
// or bitmap: the reader session copies the values in and out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/product.h"
#include "view/font_record.h"

// Key paths below HKEY_CURRENT_USER.
inline constexpr const char16_t* kProductKey = u"Software\\" KELVAR_MAKER_NAME "\\" KELVAR_PRODUCT_NAME;
inline constexpr const char16_t* kMakerKey = u"software\\" KELVAR_MAKER_NAME;

// A stored value larger than this is taken as unreadable (its default), so a
// damaged value can never make the guarded allocator abort the run.
constexpr uint32_t kMaxSettingBytes = 1u << 20;

constexpr int32_t kDefaultFontAsciiBase = 1488;
constexpr uint32_t kDefaultFlags = 0xD1140040u;
// The Flags word's fields. Only Reverse is changed by a command; every other
// bit is written back as it was loaded.
// The low byte: the scroll bars follow their panes while bit 6 or 7 is set.
constexpr uint32_t kFlagScrollBarField = 0x000000FFu;
constexpr uint32_t kFlagScrollBarsOn = 0x000000C0u;
// Set: the commentary does not follow the text. Clear in the default, so
// following is on unless the user turned it off.
constexpr uint32_t kFlagNoFollow = 0x00000100u;
constexpr uint32_t kFlagReverse = 0x00000800u;  // each line's units mirrored
// Three-bit page modes (2 or 4: half the rows painted last) for the page
// keys and for click-to-scroll.
constexpr int kFlagKeyPageModeShift = 20;
constexpr int kFlagClickPageModeShift = 24;
constexpr uint32_t kFlagClickVertical = 0x10000000u;  // a click's axis: above/below the middle
constexpr uint32_t kFlagClickScroll = 0x80000000u;    // a click in a pane turns a page
constexpr int32_t kDefaultBottomSection = 12;
constexpr int32_t kDefaultGutter = 10;
constexpr int kSearchStringBytes = 34;  // at most 33 codes and a NUL
constexpr int32_t kDefaultPrintMargin = 1000;  // thousandths of an inch

// --- reads (buffers come from AllocOrAbort; the caller frees them with PlainFree) ---

// A REG_DWORD, or any other type taken as UTF-16 decimal digits: no sign, no
// digit check, 32-bit wrap-around. The default when the key or value is
// missing or cannot be read.
int32_t ReadRegistryInt(const char16_t* keyPath, const char16_t* name, int32_t defaultValue);
// ReadRegistryInt on the product key.
int32_t ReadSettingInt(const char16_t* name, int32_t defaultValue);
// The data, whatever its type, as a NUL-terminated UTF-16 string that ends at
// its first NUL unit or at the end of the data (an odd last byte is dropped).
// Null when missing or unreadable.
char16_t* ReadSettingString(const char16_t* name);
// The data, whatever its type, in a buffer of the stored size (at least one
// byte, zero for empty data); its size through sizeOut when given.
uint8_t* ReadSettingBytes(const char16_t* name, uint32_t* sizeOut = nullptr);
// As ReadSettingBytes; defaultBlock when missing or unreadable, and then
// sizeOut is left alone.
void* ReadSettingBlock(const char16_t* name, void* defaultBlock, uint32_t* sizeOut);
// Copies the stored bytes up to the first NUL, the end of the data or
// capacity - 1 and terminates them; leaves buffer as it was when the value is
// missing, empty or starts with NUL.
void CopySettingText(const char16_t* name, uint8_t* buffer, size_t capacity);

// For reads into memory of the caller's kind (ReadSettingGlobal): the stored
// size of a value, and a read into a buffer of *size bytes (*size = bytes
// read). False when missing, unreadable or larger than kMaxSettingBytes.
bool QuerySettingSize(const char16_t* name, uint32_t* size);
bool ReadSettingInto(const char16_t* name, void* buffer, uint32_t* size);

// --- writes: 1 on success, 0 on any failure ---

int WriteSettingDword(const char16_t* name, uint32_t value);
// REG_SZ with its NUL unit.
int WriteSettingString(const char16_t* name, const char16_t* text);
// REG_BINARY: the bytes and their NUL.
int WriteSettingText(const char16_t* name, const uint8_t* text);
// REG_BINARY, exactly size bytes.
int WriteSettingBlock(const char16_t* name, const void* bytes, uint32_t size);

// --- the reader's settings ---

// "SurroundingGutter" under the maker key, default 10, the default also for
// one that would leave a pane without a line. Read by start-up.
int32_t ReadGutter();

// Every value of the product key that is loaded at start-up and saved at
// exit, in the store's own terms.
struct StoredSettings {
    FontRecord font;                          // "FontName", "FontSize", "FontAsciiBase"
    uint8_t searchString[kSearchStringBytes];  // "SearchString"
    uint16_t lastPosition;                    // "LastPosition": the upper pane's first row
    uint32_t flags;                           // "Flags"
    uint16_t lesson;                          // "Lesson": the current chapter
    int32_t bottomSection;                    // "BottomSection": the lower-pane fraction code
    uint16_t bottomLastPosition;              // "BottomSectionLastPosition"
    // The positions are saved only for panes that exist at exit.
    bool hasLastPosition;
    bool hasBottomLastPosition;
    // A stored size the reader could not use became 0: write the 0 back.
    bool fontSizeRepaired;
};

// The values of a registry with nothing stored.
StoredSettings DefaultSettings();

// Reads every value, each with its default when missing or unusable (a font
// size outside 0..144, a mapping mode other than 97, 224 and 1488, a
// fraction code that is no fraction).
StoredSettings LoadSettings();

// "Running": how far the run that wrote it got. Written when a start begins
// and when it first paints, and cleared by SaveSettings, so a value still
// there at the next start tells of a run that never painted or never saved:
// a stored value may end every run, and the next start must not repeat it.
constexpr uint32_t kRunEnded = 0;
constexpr uint32_t kRunStarted = 1;
constexpr uint32_t kRunPainted = 2;
void WriteRunState(uint32_t state);
// Called once a start has loaded the values: when the last run did not end
// with a save, the font values go back to their defaults (a size the reader
// could not use is written back too). Marks this run started. True when it
// fell back.
bool FallBackAfterUnfinishedRun(StoredSettings* values);

// Writes the values back: "Flags" and "BottomSection" always, the positions
// when present, the others only when not zero or empty (so that the value
// stored earlier survives), except a repaired font size; then clears
// "Running".
void SaveSettings(const StoredSettings& values);
