// Selecting with the mouse in the panes, the page turn a plain click makes
// with click-to-scroll on, the keys that clear a selection or open the
// context menu, and the context menu's commands.
#pragma once
#include <windows.h>

#include "app/reader_window_win32.h"

// Timer ids on the main window.
constexpr UINT_PTR kAutoScrollTimer = 0x5E1;
constexpr UINT_PTR kClickTurnTimer = 0x5E2;

void OnPaneButtonDown(ReaderWindow& reader, int32_t x, int32_t y, bool shift);
void OnPaneMouseMove(ReaderWindow& reader, int32_t x, int32_t y);
void OnPaneButtonUp(ReaderWindow& reader, int32_t x, int32_t y);
// The capture went elsewhere: the drag ends where it is.
void OnPaneCaptureLost(ReaderWindow& reader);
// True when the timer was one of ours.
bool OnPaneTimer(ReaderWindow& reader, UINT_PTR id);
// A right press: the pane under it becomes current, no page turns.
void OnPaneRightButton(ReaderWindow& reader, int32_t x, int32_t y);
// WM_CONTEXTMENU at a screen point; keyboard true for Shift+F10 and the menu
// key, which open it at the current pane's top.
void ShowPaneMenu(ReaderWindow& reader, int32_t screenX, int32_t screenY, bool keyboard);
// Escape: true when a selection was cleared.
bool ClearPaneSelections(ReaderWindow& reader);
// Select Paragraph (where the menu was opened, else the selection's or the
// top line's paragraph) and Select All in the current pane.
void SelectPaneParagraph(ReaderWindow& reader);
void SelectPaneAll(ReaderWindow& reader);
// The system's highlight colours into both views.
void ApplySelectionColours(ReaderWindow& reader);
