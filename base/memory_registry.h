// An in-memory registry with the semantics of the real one that the settings
// store relies on: keys and value names compare without regard to ASCII case,
// reads never create keys, a too-small read buffer fails, a key opened for
// reading cannot be written. The native build's platform backend, and the
// backend of tests and fuzz targets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/registry.h"

class MemoryRegistry : public SettingsBackend {
public:
    struct Value {
        uint32_t type = 0;
        std::vector<uint8_t> data;
    };

    SettingsKey OpenKey(const char16_t* path) override;
    SettingsKey CreateKey(const char16_t* path) override;
    bool QueryValue(SettingsKey key, const char16_t* name, uint32_t* type, uint32_t* size) override;
    bool ReadValue(SettingsKey key, const char16_t* name, void* data, uint32_t* size) override;
    bool SetValue(SettingsKey key, const char16_t* name, uint32_t type, const void* data,
                  uint32_t size) override;
    void CloseKey(SettingsKey key) override;

    // Direct access for tests: the key is made as needed.
    void Clear();
    void Put(const char16_t* path, const char16_t* name, uint32_t type, const void* data, size_t size);
    void PutDword(const char16_t* path, const char16_t* name, uint32_t value);
    void PutString(const char16_t* path, const char16_t* name, const char16_t* text);  // REG_SZ with its NUL
    // The stored value, or null when missing.
    const Value* Find(const char16_t* path, const char16_t* name) const;
    bool HasKey(const char16_t* path) const;
    size_t ValueCount(const char16_t* path) const;

    int openKeys() const { return openKeys_; }  // handles not closed yet
    int writes() const { return writes_; }      // successful SetValue calls

    bool failReads = false;   // values can be queried but not read
    bool failWrites = false;  // keys cannot be created, values not set

private:
    struct NamedValue {
        std::u16string name;
        Value value;
    };
    struct Key {
        std::u16string path;
        std::vector<NamedValue> values;
    };
    struct Handle {
        size_t key;  // index into keys_; keys are never removed while open
        bool writable;
    };
    // Keys and names compare without regard to ASCII case; a handful of each,
    // so a linear search is the quickest.
    static bool SameName(const std::u16string& stored, const char16_t* name);
    Key* FindKey(const char16_t* path);
    const Key* FindKey(const char16_t* path) const;
    Key& MakeKey(const char16_t* path);  // with its missing parents
    Value* Lookup(SettingsKey key, const char16_t* name);

    std::vector<Key> keys_;
    int openKeys_ = 0;
    int writes_ = 0;
};
