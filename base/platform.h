// Every call the portable core makes to the system, in one struct: message
// boxes, executable resources, the shell and the registry. The system's own
// implementations are in platform_win32.cpp (Windows build) and
// platform_native.cpp (Linux build); tests swap single members at run time.
#pragma once
#include <cstdint>
#include <string>

#include "base/message.h"
#include "base/registry.h"
#include "base/resources.h"

// A document or address handed to the shell (ShellExecuteExW).
struct ShellOpenRequest {
    std::u16string verb;   // "Open"
    std::u16string file;   // the address
    void* owner = nullptr;  // HWND
    int showCommand = 1;   // SW_SHOWNORMAL
};

using MessageSink = int (*)(const MessageRequest& request);
using ResourceLookup = ResourceStatus (*)(uint16_t id, ResourceBytes* out);
using ShellOpener = bool (*)(const ShellOpenRequest& request);

struct PlatformCalls {
    MessageSink showMessage;
    ResourceLookup findRcData;
    ShellOpener openShell;
    SettingsBackend* registry;
};

// The system's own calls for this build.
PlatformCalls SystemPlatformCalls();

// The calls in use.
const PlatformCalls& Platform();
// Replaces them all (a null member means the system's); returns the old set.
PlatformCalls SetPlatformCalls(const PlatformCalls& calls);

// Single members, for tests; each returns the previous member (null when it
// was the system's) and null puts the system's back.
MessageSink SetMessageSink(MessageSink sink);
ResourceLookup SetResourceLookup(ResourceLookup lookup);
ShellOpener SetShellOpener(ShellOpener opener);
SettingsBackend* SetSettingsBackend(SettingsBackend* backend);
