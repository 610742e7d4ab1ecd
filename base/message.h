// A message box from the portable core: text, caption, icon and buttons.
// Shown through the platform calls (base/platform.h): a real MessageBoxW on
// Win32, stderr natively, or whatever a test puts in.
#pragma once
#include <string>

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, YesNo, YesNoCancel };

// What the box returns (the Win32 IDOK, IDCANCEL, IDYES, IDNO numbers).
constexpr int kMessageOk = 1;
constexpr int kMessageCancel = 2;
constexpr int kMessageYes = 6;
constexpr int kMessageNo = 7;

struct MessageRequest {
    std::u16string text;
    std::u16string caption;  // empty = the platform's default caption
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    void* owner = nullptr;  // HWND on Win32, nullptr = no owner
};

// Shows (or records) the box; returns the button pressed.
int ShowMessage(const MessageRequest& request);
