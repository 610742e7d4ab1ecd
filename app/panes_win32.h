// The two panes of the reader window on the real platform: their shared
// device context, the scroll bars, layout on resize, painting of the lower
// section and band, repaint codes, scroll-bar updates and clicks.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/pane_layout.h"

// 1 when the upper TextView could not be made, else 0.
int CreatePanes(HWND mainWindow);
void CreateLowerPaneAndBars(HWND mainWindow, HDC dc, const PaneEdges& rect);
// size: client width (low 16 bits) and height (high 16 bits), or
// kLayoutReuseSize for the last one.
void LayoutPanes(HWND mainWindow, uint32_t size);
void SplitPanes(int32_t* width, int32_t* height);
// Into dc, or between BeginPaint and EndPaint when dc is null.
void PaintPanes(HDC dc, HWND window, uint32_t flags);
void PaintLowerSection(HDC dc);
// window null: the main window.
void RepaintPanes(HWND window, uint32_t flags);
void UpdateScrollBar(HWND bar);
void UpdateBothScrollBars();
void HandleClick(HWND mainWindow, int32_t x, int32_t y);
int ClickScroll(HWND mainWindow, TextView* view, int32_t x, int32_t y, bool paint);
void ClickLower(HWND mainWindow, int32_t x, int32_t y);
LRESULT CALLBACK ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

// The pane keys, Copy and Print act on: the current one, else the upper.
TextView* CurrentPaneView();
HWND UpperBar();
HWND LowerBar();
HWND CurrentBar();
// Makes view (upper or lower) and its bar current.
void MakePaneCurrent(TextView* view);
// Height of the toolbar's window rectangle, 0 without a toolbar.
int32_t ToolbarHeight();
// The device context both TextViews draw through; released at WM_DESTROY.
void ReleasePaneDc(HWND mainWindow);

// Called with the flags of every PaintPanes that drew (tests watch the
// repaint codes through it). Null: none.
using PaintObserver = void (*)(uint32_t flags);
void SetPaintObserver(PaintObserver observer);
