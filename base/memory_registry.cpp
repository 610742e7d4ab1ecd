/*
 * Keeps keys and their values in a vector that is searched linearly, and hands out heap-allocated
 * handles that hold a key's index rather than its address, since adding a key may move the others.
 * Callers open or create a key, query, read or set values through the handle, and close it; Lookup
 * turns the handle back into a stored value. Put and Find take a path instead and need no handle.
 */
#include "base/memory_registry.h"

#include <cstring>

namespace {
char16_t FoldUnit(char16_t u) {
    return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
}
}  // namespace

// A null name counts as the empty one. The final test rejects a longer name: stored "Ab" matches
// "AB" but not "abc", where name[2] is still 'c'.
bool MemoryRegistry::SameName(const std::u16string& stored, const char16_t* name) {
    if (!name) name = u"";
    size_t i = 0;
    for (; i < stored.size(); ++i)
        if (!name[i] || FoldUnit(stored[i]) != FoldUnit(name[i])) return false;
    return name[i] == 0;
}

MemoryRegistry::Key* MemoryRegistry::FindKey(const char16_t* path) {
    for (Key& key : keys_)
        if (SameName(key.path, path)) return &key;
    return nullptr;
}

const MemoryRegistry::Key* MemoryRegistry::FindKey(const char16_t* path) const {
    return const_cast<MemoryRegistry*>(this)->FindKey(path);
}

// For A\B\C this adds A, then A\B, then the full path, skipping those that exist. The returned
// reference holds only until keys_ grows again.
MemoryRegistry::Key& MemoryRegistry::MakeKey(const char16_t* path) {
    // Parents exist as keys of their own, as in the real registry.
    std::u16string full(path ? path : u"");
    for (size_t i = 0; i < full.size(); ++i) {
        if (full[i] != u'\\') continue;
        std::u16string parent = full.substr(0, i);
        if (!FindKey(parent.c_str())) keys_.push_back(Key{parent, {}});
    }
    if (Key* key = FindKey(full.c_str())) return *key;
    keys_.push_back(Key{full, {}});
    return keys_.back();
}

SettingsKey MemoryRegistry::OpenKey(const char16_t* path) {
    if (!path || !*path) return nullptr;
    Key* key = FindKey(path);
    if (!key) return nullptr;
    ++openKeys_;
    // The distance from keys_.data() is the index; false makes SetValue refuse this handle.
    return new Handle{static_cast<size_t>(key - keys_.data()), false};
}

SettingsKey MemoryRegistry::CreateKey(const char16_t* path) {
    // Tested before MakeKey, so a refused creation leaves no parents behind.
    if (!path || !*path || failWrites) return nullptr;
    Key& key = MakeKey(path);
    ++openKeys_;
    return new Handle{static_cast<size_t>(&key - keys_.data()), true};
}

MemoryRegistry::Value* MemoryRegistry::Lookup(SettingsKey key, const char16_t* name) {
    if (!key) return nullptr;
    size_t index = static_cast<Handle*>(key)->key;
    // After Clear an old handle's index can lie past the end; it then finds nothing.
    if (index >= keys_.size()) return nullptr;
    for (NamedValue& value : keys_[index].values)
        if (SameName(value.name, name)) return &value.value;
    return nullptr;
}

bool MemoryRegistry::QueryValue(SettingsKey key, const char16_t* name, uint32_t* type, uint32_t* size) {
    const Value* value = Lookup(key, name);
    if (!value) return false;
    if (type) *type = value->type;
    if (size) *size = static_cast<uint32_t>(value->data.size());
    return true;
}

bool MemoryRegistry::ReadValue(SettingsKey key, const char16_t* name, void* data, uint32_t* size) {
    const Value* value = Lookup(key, name);
    if (!value || !size || failReads) return false;
    uint32_t stored = static_cast<uint32_t>(value->data.size());
    // A short buffer fails but still reports the size needed: a 6-byte value read with *size 4
    // sets *size to 6. An empty value can be read with null data.
    if (*size < stored || (stored && !data)) {
        *size = stored;
        return false;
    }
    if (stored) std::memcpy(data, value->data.data(), stored);
    *size = stored;
    return true;
}

bool MemoryRegistry::SetValue(SettingsKey key, const char16_t* name, uint32_t type, const void* data,
                              uint32_t size) {
    if (!key || failWrites || !static_cast<Handle*>(key)->writable) return false;
    if (size && !data) return false;
    size_t index = static_cast<Handle*>(key)->key;
    if (index >= keys_.size()) return false;
    Value* value = Lookup(key, name);
    if (!value) {
        // The name is added with an empty value first; type and data are filled in below, as for
        // an existing one.
        keys_[index].values.push_back(NamedValue{name ? name : u"", {}});
        value = &keys_[index].values.back().value;
    }
    value->type = type;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    value->data.assign(bytes, bytes + size);
    ++writes_;
    return true;
}

void MemoryRegistry::CloseKey(SettingsKey key) {
    if (!key) return;
    delete static_cast<Handle*>(key);
    --openKeys_;
}

// openKeys_ is left as it is, because handles given out earlier still have to be closed.
void MemoryRegistry::Clear() {
    keys_.clear();
    writes_ = 0;
    failReads = failWrites = false;
}

// Neither counts in writes_ nor obeys failWrites, so a test can prepare data without disturbing
// either.
void MemoryRegistry::Put(const char16_t* path, const char16_t* name, uint32_t type, const void* data,
                         size_t size) {
    Key& key = MakeKey(path);
    Value* value = nullptr;
    for (NamedValue& v : key.values)
        if (SameName(v.name, name)) value = &v.value;
    if (!value) {
        key.values.push_back(NamedValue{name ? name : u"", {}});
        value = &key.values.back().value;
    }
    value->type = type;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    value->data.assign(bytes, bytes + size);
}

void MemoryRegistry::PutDword(const char16_t* path, const char16_t* name, uint32_t value) {
    // Lowest byte first, as the registry stores a REG_DWORD: 0x01020304 becomes 04 03 02 01.
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Put(path, name, kRegDword, bytes, 4);
}

void MemoryRegistry::PutString(const char16_t* path, const char16_t* name, const char16_t* text) {
    std::vector<uint8_t> bytes;
    // The zero unit is pushed before the break, so "Hi" gives 48 00 69 00 00 00, six bytes. text
    // must not be null.
    for (const char16_t* u = text;; ++u) {
        bytes.push_back(static_cast<uint8_t>(*u));
        bytes.push_back(static_cast<uint8_t>(*u >> 8));
        if (!*u) break;
    }
    Put(path, name, kRegSz, bytes.data(), bytes.size());
}

const MemoryRegistry::Value* MemoryRegistry::Find(const char16_t* path, const char16_t* name) const {
    const Key* key = FindKey(path);
    if (!key) return nullptr;
    for (const NamedValue& v : key->values)
        if (SameName(v.name, name)) return &v.value;
    return nullptr;
}

bool MemoryRegistry::HasKey(const char16_t* path) const {
    return FindKey(path) != nullptr;
}

size_t MemoryRegistry::ValueCount(const char16_t* path) const {
    const Key* key = FindKey(path);
    return key ? key->values.size() : 0;
}
