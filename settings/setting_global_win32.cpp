/*
 * Copies a stored value into a movable global block; size query, allocation, locked read and
 * unlock must follow in that order.
 */
#include "settings/settings_store.h"
#include "settings/settings_win32.h"

HGLOBAL ReadSettingGlobal(const char16_t* name, HGLOBAL defaultHandle) {
    uint32_t size = 0;
    // An empty block is no device mode the dialogs could use.
    if (!QuerySettingSize(name, &size) || size == 0) return defaultHandle;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return defaultHandle;
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return defaultHandle;
    }
    // The value may change between the two calls, so a read of any other length is refused.
    uint32_t got = size;
    bool ok = ReadSettingInto(name, data, &got) && got == size;
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return defaultHandle;
    }
    return block;
}
