// The settings backend: the few registry primitives the settings store needs,
// with Win32 registry semantics. The Win32 build talks to HKEY_CURRENT_USER
// (registry_win32.cpp); the native build keeps an in-memory store
// (memory_registry.h). Tests may put their own backend in at run time.
#pragma once
#include <cstdint>

// Value types, numbered as the registry numbers them.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// An open key; null means none.
using SettingsKey = void*;

class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    // Opens an existing key (path below HKEY_CURRENT_USER) with read access;
    // never creates it. Null when missing.
    virtual SettingsKey OpenKey(const char16_t* path) = 0;
    // Creates the key and its missing parents, or opens it, with full access.
    virtual SettingsKey CreateKey(const char16_t* path) = 0;
    // The type and size in bytes of a value; false when it is missing.
    virtual bool QueryValue(SettingsKey key, const char16_t* name, uint32_t* type, uint32_t* size) = 0;
    // Reads the data into a buffer of *size bytes and sets *size to the bytes
    // read. False when the value is missing or the buffer is too small.
    virtual bool ReadValue(SettingsKey key, const char16_t* name, void* data, uint32_t* size) = 0;
    virtual bool SetValue(SettingsKey key, const char16_t* name, uint32_t type, const void* data,
                          uint32_t size) = 0;
    virtual void CloseKey(SettingsKey key) = 0;
};

// The platform's own backend (real registry, or the native in-memory store).
SettingsBackend& PlatformSettingsBackend();

// The backend in use; SetSettingsBackend(nullptr) goes back to the platform's.
// Returns the previous one (nullptr when it was the platform's).
SettingsBackend& CurrentSettingsBackend();
SettingsBackend* SetSettingsBackend(SettingsBackend* backend);

// Puts every key path below a prefix (e.g. "Software\KelvarTest\1234"), so
// that tests on the real registry leave the reader's own keys alone. Null or
// empty removes it. The text is copied.
void SetSettingsRootPrefix(const char16_t* prefix);
const char16_t* SettingsRootPrefix();  // "" when none

// Longest key path (prefix included) that the store opens, in UTF-16 units;
// the registry's own limit on a key name.
constexpr int kMaxKeyPath = 255;
