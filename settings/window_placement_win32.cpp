#include "settings/settings_store.h"
#include "settings/settings_win32.h"

void SaveWindowPlacement(HWND window) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    RECT outer = {};
    if (!GetWindowPlacement(window, &placement) || !GetWindowRect(window, &outer)) return;
    const RECT& normal = placement.rcNormalPosition;

    LONG top = outer.top, left = outer.left;
    UINT show = placement.showCmd;
    if (IsIconic(window)) {
        // The iconic rectangle is no place to restore to, and a reader that
        // starts minimised looks as if it had not started: keep the restored
        // rectangle and the state the window goes back to.
        top = normal.top;
        left = normal.left;
        show = (placement.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    } else if (show == SW_SHOWMAXIMIZED || IsZoomed(window)) {
        top = outer.top + GetSystemMetrics(SM_CYFRAME) + normal.top;
        left = outer.left + GetSystemMetrics(SM_CXFRAME) + normal.left;
        show = SW_SHOWMAXIMIZED;
    } else {
        show = SW_SHOWNORMAL;
    }

    WriteSettingDword(u"Top", static_cast<uint32_t>(top));
    WriteSettingDword(u"Left", static_cast<uint32_t>(left));
    WriteSettingDword(u"Width", static_cast<uint32_t>(normal.right - normal.left));
    WriteSettingDword(u"Height", static_cast<uint32_t>(normal.bottom - normal.top));
    WriteSettingDword(u"showCmd", show);
}

void RestoreWindowPlacement(HWND window, int defaultShow) {
    int32_t top = ReadSettingInt(u"Top", 0);
    int32_t left = ReadSettingInt(u"Left", 0);
    int32_t width = ReadSettingInt(u"Width", 0);
    int32_t height = ReadSettingInt(u"Height", 0);
    int32_t show = ReadSettingInt(u"showCmd", defaultShow);
    // A hidden or unknown state would leave a running reader nobody can see.
    if (show <= SW_HIDE || show > SW_MAX) show = defaultShow;

    if (width > 0 || height > 0) MoveWindow(window, left, top, width, height, TRUE);
    ShowWindow(window, show);
}
