// The settings store: the registry primitives (every call opens the key anew
// and closes it before returning), the load of every persistent field at
// start-up and the one save at exit.
#pragma once
#include <cstddef>
#include <cstdint>

// Key paths below HKEY_CURRENT_USER.
inline constexpr const char16_t* kProductKey = u"Software\\Halvenet\\Kelvar (Ostrani)";
inline constexpr const char16_t* kMakerKey = u"software\\Halvenet";

// A stored value larger than this is taken as unreadable (its default), so a
// damaged value can never make the guarded allocator abort the run.
constexpr uint32_t kMaxSettingBytes = 1u << 20;

constexpr int32_t kDefaultFontAsciiBase = 1488;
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

// "SurroundingGutter" under the maker key, default 10. Read by start-up.
int32_t ReadGutter();

// Fills Reader() from the registry, loads the index-marker bitmaps, and from
// then on lets a failing AllocOrAbort save and quit.
void LoadSettings();

// Writes the fields back, releases both text views and the bitmaps, and posts
// the quit message. Runs once: later calls do nothing. Afterwards
// Reader().quitting is set and the view pointers are null.
void SaveSettingsAndQuit();

// How many times SaveSettingsAndQuit posted the quit message (tests).
int QuitPostCount();
