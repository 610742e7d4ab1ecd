/*
 * Keeps a window's place between runs: one half stores a position, size and show command, the
 * other reads them back and applies them. On the way back the stored rectangle is checked against
 * the work areas of the monitors present now, and the check's answer decides whether the window is
 * moved, centred on the primary monitor or left where it is. Both halves go through the same
 * stored ids, so a change to what is saved must be matched in what is restored.
 */
#include <algorithm>
#include <vector>

#include "settings/settings_store.h"
#include "settings/stored_checks.h"
#include "settings/stored_values.h"
#include "settings/settings_win32.h"

void SaveWindowPlacement(HWND window) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    RECT outer = {};
    // If either call fails nothing is written, so the values saved earlier stay whole.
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

    // The casts keep the bits of negative coordinates: -8 is written as 0xFFFFFFF8.
    WriteStoredDword(StoredId::Top, static_cast<uint32_t>(top));
    WriteStoredDword(StoredId::Left, static_cast<uint32_t>(left));
    // The size comes from the restored rectangle in every state, so a maximised window doesn't
    // save its full-screen size.
    WriteStoredDword(StoredId::Width, static_cast<uint32_t>(normal.right - normal.left));
    WriteStoredDword(StoredId::Height, static_cast<uint32_t>(normal.bottom - normal.top));
    WriteStoredDword(StoredId::ShowCommand, show);
}

namespace {
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* areas = reinterpret_cast<std::vector<PlacementRect>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor that gives no information is left out; returning TRUE lets the enumeration go on
    // to the next.
    if (GetMonitorInfoW(monitor, &info))
        areas->push_back(PlacementRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
    return TRUE;
}

// Keeps the window's size and centres it on the primary monitor's work area.
void CentreOnPrimary(HWND window) {
    RECT work{}, outer{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(window, &outer)) return;
    // A window larger than the work area is cut to it: 2000 wide on 1920 becomes 1920 with no side
    // margin, while 1000 wide leaves 460 on each side.
    int width = std::min<LONG>(outer.right - outer.left, work.right - work.left);
    int height = std::min<LONG>(outer.bottom - outer.top, work.bottom - work.top);
    MoveWindow(window, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height, TRUE);
}
}  // namespace

Placement CheckPlacementOnScreen(int32_t left, int32_t top, int32_t width, int32_t height, int32_t showCommand,
                                 int32_t processShowCommand) {
    std::vector<PlacementRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return CheckPlacement(left, top, width, height, showCommand, processShowCommand, areas.data(),
                          static_cast<int>(areas.size()));
}

void RestoreWindowPlacement(HWND window, int defaultShow) {
    int32_t top = LoadStoredInt(StoredId::Top);
    int32_t left = LoadStoredInt(StoredId::Left);
    int32_t width = LoadStoredInt(StoredId::Width);
    int32_t height = LoadStoredInt(StoredId::Height);
    // Passing a default picks the other overload, so a missing show command gives the caller's own
    // instead of the table's 0.
    int32_t show = LoadStoredInt(StoredId::ShowCommand, defaultShow);

    Placement p = CheckPlacementOnScreen(left, top, width, height, show, defaultShow);
    if (p.move)
        MoveWindow(window, p.left, p.top, p.width, p.height, TRUE);
    else if (p.centre)
        CentreOnPrimary(window);
    // Showing comes after moving, so that a window shown maximised has the moved rectangle to
    // restore to.
    ShowWindow(window, p.showCommand);
}
