// The settings store's view of the registry: the platform's primitives
// (base/registry.h, reached through base/platform.h) below an optional key
// prefix that tests on the real registry use.
#pragma once
#include "base/platform.h"
#include "base/registry.h"

// The backend in use (Platform().registry).
SettingsBackend& CurrentSettingsBackend();

// Puts every key path below a prefix (e.g. "Software\KelvarTest\1234"), so
// that tests on the real registry leave the reader's own keys alone. Null or
// empty removes it. The text is copied.
void SetSettingsRootPrefix(const char16_t* prefix);
const char16_t* SettingsRootPrefix();  // "" when none

// Longest key path (prefix included) that the store opens, in UTF-16 units;
// the registry's own limit on a key name.
constexpr int kMaxKeyPath = 255;
