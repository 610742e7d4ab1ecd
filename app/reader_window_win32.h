// The reader's main window: start-up and the single-instance hand-over, the
// window procedure with its keys, scroll bars, wheel and command table, the
// menu check marks and the message loop.
#pragma once
#include <windows.h>

#include <cstdint>

// Class name and title alike.
constexpr const wchar_t* kReaderClassName = L"Kelvar (Ostrani)";
constexpr int kRefusedExitCode = -1;

// The platform version start-up checks; tests put in another one to play an
// older system. Null goes back to GetVersionExA.
using VersionSource = BOOL (*)(OSVERSIONINFOA* info);
void SetVersionSource(VersionSource source);

// The entry point's body: the process exit code.
int ReaderMain(HINSTANCE instance, int showCommand);
// Everything up to the first-run font dialog; the main window or null (also
// when another instance took over).
HWND StartReader(int showCommand);
ATOM RegisterReaderClass(HINSTANCE instance, const wchar_t* className);
// Called at WM_CREATE: toolbar, then panes and the first article pair.
void CreateToolbarAndPanes(HWND mainWindow);
// GetMessageW / TranslateAcceleratorW / DispatchMessageW until the quit
// message; returns its wParam.
WPARAM RunMessageLoop(HACCEL accelerators);

LRESULT CALLBACK ReaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 0 when the command was handled, 1 when not.
int HandleCommand(HWND window, unsigned command);
// mode != 0: set the mark to state; mode 0: invert the present mark. The new
// state (1 on, 0 off) is written as the item's whole state.
int UpdateMenuCheck(HMENU menu, int mode, unsigned command, int state);
constexpr int kMenuCheckToggle = 0;
constexpr int kMenuCheckSet = 1;
// The Reverse item's mark and Flags bit 0x800, kept equal.
void SyncReverseCheck(HWND window, int mode);
// After a successful first-run or menu font choice: both panes, upper first.
void ApplyFontToPanes();
