// The system's own calls natively: no window system, no executable
// resources, no registry and no shell.
#include <cstdio>

#include "base/memory_registry.h"
#include "base/platform.h"

namespace {
// Said on stderr so that a tool's user sees it; the box's default button.
int NativeShowMessage(const MessageRequest& request) {
    std::string text;
    for (char16_t u : request.text) text.push_back(u < 0x80 ? static_cast<char>(u) : '?');
    std::fprintf(stderr, "%s\n", text.c_str());
    return request.buttons == MessageButtons::Ok ? kMessageOk : kMessageNo;
}

bool NativeOpenShell(const ShellOpenRequest&) {
    return false;
}
}  // namespace

PlatformCalls SystemPlatformCalls() {
    // The settings live for the run only.
    static MemoryRegistry store;
    return PlatformCalls{NativeShowMessage, FolderFindRcData, NativeOpenShell, &store};
}
