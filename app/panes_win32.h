// The two panes of the reader window on the real platform: their shared
// device context, the scroll bars, layout on resize, painting of the lower
// section and band, repaint codes, scroll-bar updates and clicks.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/pane_layout.h"
#include "app/reader_window_win32.h"

// 1 when the upper TextView could not be made, else 0.
int CreatePanes(ReaderWindow& reader);
void CreateLowerPaneAndBars(ReaderWindow& reader, HDC dc, const PaneEdges& rect);
// size: client width (low 16 bits) and height (high 16 bits), or
// kLayoutReuseSize for the last one.
void LayoutPanes(ReaderWindow& reader, uint32_t size);
void SplitPanes(ReaderWindow& reader, int32_t* width, int32_t* height);
// Into dc, or between BeginPaint and EndPaint when dc is null.
void PaintPanes(ReaderWindow& reader, HDC dc, uint32_t flags);
// The band, the lower fill and the lower pane on dc, the pane through surface (over dc).
void PaintLowerSection(ReaderWindow& reader, HDC dc, Surface* surface);
void RepaintPanes(ReaderWindow& reader, uint32_t flags);
// Draws the band (window coordinates) of view's pane again off screen and puts
// only it on the window: a selection that changed while dragging.
void RepaintPaneBand(ReaderWindow& reader, TextView* view, const Rect& band);
// WM_ERASEBKGND: erases only what no paint covers (above the panes' area,
// outside the children); false when the platform's own erase should run.
bool ErasePaneBackground(ReaderWindow& reader, HDC dc);
// A new font in both views, then both panes repainted as after a move.
void ApplyFontToPaneViews(ReaderWindow& reader);
// The bar follows view (its range and position).
void UpdateScrollBar(ReaderWindow& reader, HWND bar, const TextView* view);
// The current pane's bar follows the current pane.
void UpdateCurrentScrollBar(ReaderWindow& reader);
void UpdateBothScrollBars(ReaderWindow& reader);
void HandleClick(ReaderWindow& reader, int32_t x, int32_t y);
int ClickScroll(ReaderWindow& reader, TextView* view, int32_t x, int32_t y, bool paint);
void ClickLower(ReaderWindow& reader, int32_t x, int32_t y);
LRESULT CALLBACK ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

HWND UpperBar(const ReaderWindow& reader);
HWND LowerBar(const ReaderWindow& reader);
HWND CurrentBar(const ReaderWindow& reader);
// Makes view (upper or lower) and its bar current.
void MakePaneCurrent(ReaderWindow& reader, TextView* view);
// Shows or hides the lower pane and its bar (hidden while Minimal leaves it
// no height); hiding makes the upper pane current.
void ShowLowerPane(ReaderWindow& reader, bool shown);
// Height of the toolbar's window rectangle, 0 without a toolbar.
int32_t ToolbarHeight(const ReaderWindow& reader);
// The device context both TextViews draw through, and the panes' bitmap;
// released at WM_DESTROY.
void ReleasePaneDc(ReaderWindow& reader);
