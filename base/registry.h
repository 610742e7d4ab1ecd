// The registry primitives, with Win32 registry semantics below
// HKEY_CURRENT_USER. The real registry lives in platform_win32.cpp; the
// native stand-in and the tests' store is MemoryRegistry (memory_registry.h).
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
