// The system's own calls on Win32.
#include <windows.h>

#include <shellapi.h>

#include "base/platform.h"

namespace {
// wchar_t is 16 bits wide on Windows, so the UTF-16 text can be passed on without conversion. A
// null pointer stays null.
const wchar_t* W(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

// The real registry of the current user.
class Win32Registry : public SettingsBackend {
public:
    SettingsKey OpenKey(const char16_t* path) override {
        HKEY key = nullptr;
        // KEY_READ is enough for queries and reads; a SetValue through this key is refused by the
        // registry.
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
        DWORD t = 0, s = 0;
        // With no data buffer the call reports only the type and the size in bytes.
        if (RegQueryValueExW(static_cast<HKEY>(key), W(name), nullptr, &t, nullptr, &s) != ERROR_SUCCESS)
            return false;
        if (type) *type = t;
        if (size) *size = s;
        return true;
    }
    bool ReadValue(SettingsKey key, const char16_t* name, void* data, uint32_t* size) override {
        if (!size) return false;
        // s goes in as the buffer's size and comes back as the bytes read or, when the buffer is
        // too small, as the bytes needed. The caller gets it in both cases, though the result is
        // then false.
        DWORD s = *size;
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

namespace {
int Win32ShowMessage(const MessageRequest& request) {
    // The button style and the icon are separate bit groups of one flag word, so the icon is added
    // with |=. An icon of None adds nothing.
    UINT type = MB_OK;
    if (request.buttons == MessageButtons::YesNo) type = MB_YESNO;
    if (request.buttons == MessageButtons::YesNoCancel) type = MB_YESNOCANCEL;
    switch (request.icon) {
        case MessageIcon::Error:
            type |= MB_ICONERROR;
            break;
        case MessageIcon::Warning:
            type |= MB_ICONWARNING;
            break;
        case MessageIcon::Information:
            type |= MB_ICONINFORMATION;
            break;
        case MessageIcon::Question:
            type |= MB_ICONQUESTION;
            break;
        case MessageIcon::None:
            break;
    }
    // A null caption makes MessageBoxW use its own default title, whereas an empty string would
    // leave the title blank.
    const wchar_t* caption = request.caption.empty() ? nullptr : W(request.caption.c_str());
    // The result needs no translation, as the kMessage constants have the Win32 numbers; 0 means
    // that the box could not be shown.
    return MessageBoxW(static_cast<HWND>(request.owner), W(request.text.c_str()), caption, type);
}

// The articles and the index are RCDATA resources of the running module;
// their data stays mapped for the life of the process.
ResourceStatus Win32FindRcData(uint16_t id, ResourceBytes* out) {
    // A null name gives the module of the program file itself.
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return ResourceStatus::kMissing;
    const DWORD size = SizeofResource(module, info);
    HGLOBAL handle = LoadResource(module, info);
    // LockResource only turns the handle into an address; nothing has to be unlocked or freed
    // afterwards.
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return ResourceStatus::kUnloadable;
    // The caller gets a pointer into the module's image, not a copy, and must not write to it or
    // free it.
    out->bytes = static_cast<const uint8_t*>(data);
    out->size = size;
    return ResourceStatus::kFound;
}

bool Win32OpenShell(const ShellOpenRequest& request) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // Keeps the shell from showing its own error box; a failure is known only from the false
    // returned here.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = static_cast<HWND>(request.owner);
    info.lpVerb = W(request.verb.c_str());
    info.lpFile = W(request.file.c_str());
    info.nShow = request.showCommand;
    return ShellExecuteExW(&info) != FALSE;
}
}  // namespace

PlatformCalls SystemPlatformCalls() {
    // One static object gives the same address at each call, which the single-member setters need
    // to recognise the system's backend by comparison.
    static Win32Registry registry;
    return PlatformCalls{Win32ShowMessage, Win32FindRcData, Win32OpenShell, &registry};
}
