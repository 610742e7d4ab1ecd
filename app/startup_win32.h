// Start-up (app/startup_win32.cpp): the single-instance rule, the window
// class, the toolbar, the main loop, and the guard that notices a run that
// never painted or never saved.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "app/reader_window_win32.h"

// The platform version start-up checks; tests put in another one to play an
// older system. Null goes back to GetVersionExA.
using VersionSource = BOOL (*)(OSVERSIONINFOA* info);
void SetVersionSource(VersionSource source);

// The entry point's body: the process exit code.
int ReaderMain(HINSTANCE instance, int showCommand);
// Everything up to the first-run font dialog into reader (which must outlive
// the window); the main window or null (also when another instance took over).
HWND StartReader(ReaderWindow& reader, int showCommand);
ATOM RegisterReaderClass(HINSTANCE instance, const wchar_t* className);
// Called at WM_CREATE: toolbar, then panes and the first article pair.
void CreateToolbarAndPanes(ReaderWindow& reader, HWND mainWindow);
// WM_NOTIFY: a toolbar button's tip, its menu item's name and key; false
// for every other notification.
bool ToolbarTip(ReaderWindow& reader, NMHDR* header);
// GetMessageW / TranslateAcceleratorW / DispatchMessageW until the quit
// message; returns its wParam.
WPARAM RunMessageLoop(HACCEL accelerators);

// What a start says after a run that never painted or never saved (it then
// uses the default font values).
inline constexpr const char16_t* kUnfinishedRunText =
    u"" KELVAR_PRODUCT_NAME
    " did not finish its last run normally.\n\n"
    u"It starts with the default font settings; choose a font again.";
// The exit code of the failure a test can plant before the first paint.
constexpr UINT kPlantedFailureExitCode = 3;
// Around each paint of the panes: the first one marks the run as painted.
void BeforeFirstPaint(ReaderWindow& reader);
void AfterFirstPaint(ReaderWindow& reader);
// What a normal exit writes, for a session that is ending (WM_ENDSESSION).
void SaveForEndOfSession(ReaderWindow& reader);
