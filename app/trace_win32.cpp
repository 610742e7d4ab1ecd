/*
 * Sends short formatted markers to the debugger output and keeps a millisecond clock that starts
 * at its own first call.
 */
#include "app/trace_win32.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void TraceMarker(const char* format, ...) {
    char text[160] = "kelvar: ";
    const size_t prefix = 8;
    va_list args;
    va_start(args, format);
    // Text past 151 characters is cut: prefix and final null take 9 of the 160.
    std::vsnprintf(text + prefix, sizeof text - prefix, format, args);
    va_end(args);
    wchar_t wide[160];
    int i = 0;
    // Without the cast a signed char 0xE9 would widen to 0xFFE9.
    for (; text[i] && i < 159; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    wide[i] = 0;
    OutputDebugStringW(wide);
}

double TraceClock() {
    static LARGE_INTEGER frequency{};
    static LARGE_INTEGER origin{};
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (frequency.QuadPart == 0) {
        if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0) frequency.QuadPart = 1;
        origin = now;
    }
    // 25,000 ticks at 10,000,000 a second give 2.5.
    return static_cast<double>(now.QuadPart - origin.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
