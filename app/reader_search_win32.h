// The reader window's side of the search: the search dialog (command 116),
// Search Again (command 117) and the Enter key run the walk of search/ over
// the window's session, with the window's panes, repaints and scroll bars.
#pragma once
#include <windows.h>

#include "search/find_all.h"
#include "search/search_walk.h"

struct ReaderWindow;

// The walk with the stored search string; owner owns "Not Found!". Returns
// 1 for a hit, 0 when nothing was searched or found, -1 when memory ran out.
int RunReaderSearch(ReaderWindow& reader, HWND owner);
// The modal search dialog over the main window.
void ShowReaderSearchDialog(ReaderWindow& reader);
// Shows a hit, the one way every search does: its pair loaded without a
// paint, its pane current, scrolled to its line, highlighted, one repaint
// of both panes, the Bookmark mark and the banner. False when its article
// cannot be shown.
bool ShowReaderHit(ReaderWindow& reader, const SearchHit& hit);
// A hit of Find All, shown by ShowReaderHit in the pane of its article.
bool ShowReaderFoundHit(ReaderWindow& reader, const FoundHit& hit);
// What the walks keep of the text, made on first use (null without memory).
ArticleFoldCache* ReaderSearchCache(ReaderWindow& reader);
// Releases what earlier walks kept of the text (at save-and-quit).
void ReleaseSearchCache(ReaderWindow& reader);
