// The About dialog (resource 103) and the two web links handed to the shell.
#pragma once
#include <windows.h>

// Runs the About dialog modally; returns 1 or 2 (Enter / Escape or close).
INT_PTR ShowAboutDialog(HWND owner);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Hands url to the shell with the verb "Open"; the result is not reported.
void OpenLink(HWND owner, const wchar_t* url);
// The maker's home page.
void OpenHomePage(HWND owner);
// The update-check page for this product and version.
void CheckForUpdates(HWND owner);

// Test seam: when set, OpenLink gives the filled record to the hook instead
// of ShellExecuteExW. Returns the previous hook; null restores the shell.
using ShellOpenHook = void (*)(const SHELLEXECUTEINFOW& request);
ShellOpenHook SetShellOpenHook(ShellOpenHook hook);

// The link font while the About dialog is open (null otherwise).
HFONT AboutLinkFont();
