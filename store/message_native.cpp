#include <cstdio>

#include "store/message.h"

// No window system natively: say it on stderr so a tool's user sees it.
void PlatformShowMessage(const MessageRequest& request) {
    std::string text;
    for (char16_t u : request.text) text.push_back(u < 0x80 ? static_cast<char>(u) : '?');
    std::fprintf(stderr, "%s\n", text.c_str());
}
