// Message boxes from the portable core go through this seam: the Win32 build
// shows a real MessageBoxW, native tests record what would have been shown.
#pragma once
#include <string>

enum class MessageIcon { None, Error, Warning, Information };

struct MessageRequest {
    std::u16string text;
    std::u16string caption;  // empty = the platform's default caption
    MessageIcon icon = MessageIcon::None;
    void* owner = nullptr;  // HWND on Win32, nullptr = no owner
};

using MessageSink = void (*)(const MessageRequest&);

// Shows (or records) a box with a single OK button.
void ShowMessage(const MessageRequest& request);

// Replaces the sink; returns the previous one. Null restores the default
// (Win32: MessageBoxW; native: drop).
MessageSink SetMessageSink(MessageSink sink);
