/*
 * Builds the address in the caller's buffer by appending one part after another, each helper
 * finding the end by scanning for the terminating 0. The buffer must therefore hold a terminated
 * string before an append, and one part that does not fit makes the whole build fail.
 */
#include "dialogs/update_url.h"

namespace {

size_t Length(const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

bool AppendPlain(char16_t* out, size_t capacity, const char16_t* text) {
    size_t at = Length(out);
    size_t n = Length(text);
    if (at + n + 1 > capacity) return false;
    for (size_t i = 0; i <= n; ++i) out[at + i] = text[i];
    return true;
}

bool Unreserved(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.' ||
           c == u'/';
}

}  // namespace

bool AppendUrlEncoded(char16_t* out, size_t capacity, const char16_t* text) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    size_t start = Length(out);
    size_t at = start;
    for (; *text; ++text) {
        char16_t c = *text;
        char16_t piece[6];
        size_t n = 0;
        if (c == u' ') {
            piece[n++] = u'+';
        } else if (Unreserved(c)) {
            piece[n++] = c;
        } else {
            piece[n++] = u'%';
            // Two digits at least, more only for larger units: "!" (0x21) gives "%21", 0x5D0 gives
            // "%5D0".
            int digits = c > 0xFFF ? 4 : c > 0xFF ? 3 : 2;
            for (int d = digits - 1; d >= 0; --d) piece[n++] = kHex[(c >> (4 * d)) & 0xF];
        }
        if (at + n + 1 > capacity) {
            // Cuts off the pieces already appended, so out reads as it did before the call.
            out[start] = 0;
            return false;
        }
        for (size_t i = 0; i < n; ++i) out[at++] = piece[i];
        out[at] = 0;
    }
    return true;
}

bool BuildUpdateUrl(const char16_t* base, char16_t* out, size_t capacity) {
    // With no room for even the terminator, out must not be touched.
    if (capacity == 0) return false;
    out[0] = 0;
    bool ok = AppendPlain(out, capacity, base) &&
              AppendPlain(out, capacity, u"/cgi-bin/upgrade?p=windows/") &&
              AppendUrlEncoded(out, capacity, kProductPath) && AppendPlain(out, capacity, u"&v=") &&
              AppendPlain(out, capacity, kProductVersion);
    if (!ok) out[0] = 0;
    return ok;
}
