/*
 * Holds the one set of platform calls in use, filled from SystemPlatformCalls on first use and
 * replaced whole or by single members.
 */
#include "base/platform.h"

namespace {
PlatformCalls g_calls{};
bool g_ready = false;

PlatformCalls& Calls() {
    if (!g_ready) {
        g_calls = SystemPlatformCalls();
        g_ready = true;
    }
    return g_calls;
}

// Reports a system member as null, so passing the result back to the same setter restores the
// state before the swap.
template <typename T>
T Swap(T& member, T replacement, T system) {
    T old = member == system ? T{} : member;
    member = replacement ? replacement : system;
    return old;
}
}  // namespace

const PlatformCalls& Platform() {
    return Calls();
}

PlatformCalls SetPlatformCalls(const PlatformCalls& calls) {
    // Calls() must run before the members are written: it sets g_ready, without which the next
    // Platform() would overwrite them with the system's.
    PlatformCalls old = Calls();
    const PlatformCalls system = SystemPlatformCalls();
    g_calls.showMessage = calls.showMessage ? calls.showMessage : system.showMessage;
    g_calls.findRcData = calls.findRcData ? calls.findRcData : system.findRcData;
    g_calls.openShell = calls.openShell ? calls.openShell : system.openShell;
    g_calls.registry = calls.registry ? calls.registry : system.registry;
    return old;
}

MessageSink SetMessageSink(MessageSink sink) {
    return Swap(Calls().showMessage, sink, SystemPlatformCalls().showMessage);
}
ResourceLookup SetResourceLookup(ResourceLookup lookup) {
    return Swap(Calls().findRcData, lookup, SystemPlatformCalls().findRcData);
}
ShellOpener SetShellOpener(ShellOpener opener) {
    return Swap(Calls().openShell, opener, SystemPlatformCalls().openShell);
}
SettingsBackend* SetSettingsBackend(SettingsBackend* backend) {
    return Swap(Calls().registry, backend, SystemPlatformCalls().registry);
}
