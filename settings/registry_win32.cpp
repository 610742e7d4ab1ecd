/*
 * Implements the settings backend on the Win32 registry, everything below HKEY_CURRENT_USER. Each
 * method turns one call into one registry API call and reduces its error code to null or false.
 * The class holds no state, so the caller keeps the key between calls and closes it.
 */
#include <windows.h>

#include "settings/registry.h"

namespace {
// Both character types are 16 bits wide on Windows, so the pointer can be recast without copying
// the text.
const wchar_t* W(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

// The real registry of the current user.
class Win32Registry : public SettingsBackend {
public:
    SettingsKey OpenKey(const char16_t* path) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, W(path), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
        return key;
    }
    SettingsKey CreateKey(const char16_t* path) override {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, W(path), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return nullptr;
        return key;
    }
    bool QueryValue(SettingsKey key, const char16_t* name, uint32_t* type, uint32_t* size) override {
        // DWORD and uint32_t are distinct types here, so the API fills locals that are then copied
        // out. With a null data pointer it reports only type and size.
        DWORD t = 0, s = 0;
        if (RegQueryValueExW(static_cast<HKEY>(key), W(name), nullptr, &t, nullptr, &s) != ERROR_SUCCESS)
            return false;
        if (type) *type = t;
        if (size) *size = s;
        return true;
    }
    bool ReadValue(SettingsKey key, const char16_t* name, void* data, uint32_t* size) override {
        if (!size) return false;
        DWORD s = *size;
        // The size is copied back even on failure, so it counts as bytes read only when the result
        // is true.
        LONG rc =
            RegQueryValueExW(static_cast<HKEY>(key), W(name), nullptr, nullptr, static_cast<BYTE*>(data), &s);
        *size = s;
        return rc == ERROR_SUCCESS;
    }
    bool SetValue(SettingsKey key, const char16_t* name, uint32_t type, const void* data,
                  uint32_t size) override {
        return RegSetValueExW(static_cast<HKEY>(key), W(name), 0, type, static_cast<const BYTE*>(data),
                              size) == ERROR_SUCCESS;
    }
    void CloseKey(SettingsKey key) override {
        if (key) RegCloseKey(static_cast<HKEY>(key));
    }
};
}  // namespace

SettingsBackend& PlatformSettingsBackend() {
    static Win32Registry registry;
    return registry;
}
