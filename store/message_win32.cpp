/*
 * Turns a message request into a MessageBoxW call with an OK button and at most one icon flag.
 */
#include <windows.h>

#include "store/message.h"

void PlatformShowMessage(const MessageRequest& request) {
    UINT type = MB_OK;
    switch (request.icon) {
        case MessageIcon::Error:
            type |= MB_ICONERROR;
            break;
        case MessageIcon::Warning:
            type |= MB_ICONWARNING;
            break;
        case MessageIcon::Information:
            type |= MB_ICONINFORMATION;
            break;
        case MessageIcon::None:
            break;
    }
    // A null caption makes MessageBoxW use its default title; an empty string would leave the
    // title blank.
    const wchar_t* caption =
        request.caption.empty() ? nullptr : reinterpret_cast<const wchar_t*>(request.caption.c_str());
    MessageBoxW(static_cast<HWND>(request.owner), reinterpret_cast<const wchar_t*>(request.text.c_str()),
                caption, type);
}
