/*
 * Hands Windows' instance handle and show command on to ReaderMain.
 */
#include <windows.h>

#include "app/reader_window_win32.h"
#include "app/startup_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    return ReaderMain(instance, showCommand);
}
