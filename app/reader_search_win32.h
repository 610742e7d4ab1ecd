// The reader window's side of the search: the search dialog (command 116),
// Search Again (command 117) and the Enter key run the walk of search/ over
// the window's session, with the window's panes, repaints and scroll bars.
#pragma once
#include <windows.h>

struct ReaderWindow;

// The walk with the stored search string; owner owns "Not Found!". Returns
// 1 for a hit, 0 when nothing was searched or found, -1 when memory ran out.
int RunReaderSearch(ReaderWindow& reader, HWND owner);
// The modal search dialog over the main window.
void ShowReaderSearchDialog(ReaderWindow& reader);
// Releases what earlier walks kept of the text (at save-and-quit).
void ReleaseSearchCache(ReaderWindow& reader);
