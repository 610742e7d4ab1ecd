#include <windows.h>

#include "settings/reader_state.h"
#include "store/resources.h"

// The articles and the index are RCDATA resources of the running module;
// their data stays mapped for the life of the process.
ResourceStatus PlatformFindRcData(uint16_t id, ResourceBytes* out) {
    HMODULE module = static_cast<HMODULE>(Reader().instance);
    if (!module) module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return ResourceStatus::kMissing;
    const DWORD size = SizeofResource(module, info);
    HGLOBAL handle = LoadResource(module, info);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return ResourceStatus::kUnloadable;
    out->bytes = static_cast<const uint8_t*>(data);
    out->size = size;
    return ResourceStatus::kFound;
}
