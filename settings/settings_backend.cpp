/*
 * Forwards to the platform's backend and keeps the key prefix in one static buffer.
 */
#include "settings/settings_backend.h"

namespace {
char16_t g_prefix[kMaxKeyPath + 1] = {};
}  // namespace

SettingsBackend& CurrentSettingsBackend() {
    return *Platform().registry;
}

void SetSettingsRootPrefix(const char16_t* prefix) {
    // A longer prefix is cut at 255 units.
    int n = 0;
    if (prefix)
        for (; prefix[n] && n < kMaxKeyPath; ++n) g_prefix[n] = prefix[n];
    g_prefix[n] = 0;
}

const char16_t* SettingsRootPrefix() {
    return g_prefix;
}
