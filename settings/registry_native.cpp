#include "settings/memory_registry.h"

// No registry natively: the settings live for the run only.
SettingsBackend& PlatformSettingsBackend() {
    static MemoryRegistry store;
    return store;
}
