// Following and Back and Forward in the reader window: the Go menu's items,
// the mouse's back and forward buttons, the follow that runs before each
// repaint of the panes, and a click on a quoted line in the lower pane.
#pragma once
#include <windows.h>

#include <cstdint>

struct ReaderWindow;

// The "Commentary Follows Text" mark and Flags bit kFlagNoFollow, kept
// opposite (mode as UpdateMenuCheck's).
void SyncFollowCheck(ReaderWindow& reader, int mode);
// IDM_FOLLOW, IDM_BACK and IDM_FORWARD; false for every other command.
bool HandleFollowCommand(ReaderWindow& reader, unsigned command);
// WM_XBUTTONUP and WM_APPCOMMAND: true when it was Back or Forward.
bool HandleHistoryButton(ReaderWindow& reader, UINT message, WPARAM wParam, LPARAM lParam);
// Before a repaint of flags: the lower pane follows the upper one (its
// paint added to flags when it moved), timed; and both panes' tops traced.
void FollowBeforeRepaint(ReaderWindow& reader, uint32_t* flags);
// A click at client (x, y): on a quoted line of the lower pane, with
// following on, brings its paragraph up and repaints; true when it did.
bool FollowQuotedLineAt(ReaderWindow& reader, int32_t x, int32_t y);
