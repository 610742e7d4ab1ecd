/*
 * Routes each message request to a single process-wide sink pointer, or to the platform's own box
 * while that pointer is null.
 */
#include "store/message.h"

// The platform's own box, in message_win32.cpp or message_native.cpp.
void PlatformShowMessage(const MessageRequest& request);

namespace {
MessageSink g_sink = nullptr;
}

void ShowMessage(const MessageRequest& request) {
    if (g_sink)
        g_sink(request);
    else
        PlatformShowMessage(request);
}

MessageSink SetMessageSink(MessageSink sink) {
    MessageSink old = g_sink;
    g_sink = sink;
    return old;
}
