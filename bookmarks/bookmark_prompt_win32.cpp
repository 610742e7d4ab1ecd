/*
 * Shows the Yes, No and Cancel box and turns its button number into a PromptAnswer.
 */
#include "bookmarks/bookmark_prompt_win32.h"

#include <windows.h>

PromptAnswer AskYesNoCancel(const MessageRequest& request) {
    const wchar_t* caption =
        request.caption.empty() ? nullptr : reinterpret_cast<const wchar_t*>(request.caption.c_str());
    const int answer =
        MessageBoxW(static_cast<HWND>(request.owner), reinterpret_cast<const wchar_t*>(request.text.c_str()),
                    caption, MB_YESNOCANCEL);
    switch (answer) {
        case IDYES:
            return PromptAnswer::Yes;
        case IDCANCEL:
            return PromptAnswer::Cancel;
        // IDNO comes here, and so does the 0 that MessageBoxW returns on failure.
        default:
            return PromptAnswer::No;
    }
}
