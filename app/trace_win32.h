// Short markers the reader writes with OutputDebugStringW at the moments a
// test driver wants to wait for or time. They cost nothing on Windows unless
// a debugger listens; under Wine they show with WINEDEBUG=warn+seh (or
// +debugstr). The texts are stable; printf-style fields are decimal unless
// shown as 0x:
//
//   "kelvar: start"                   entry point reached
//   "kelvar: refused"                 platform id below the NT family
//   "kelvar: handed over"             another instance was running
//   "kelvar: window created"          the main window exists (toolbar, panes)
//   "kelvar: article N"               article N is in the upper pane and N + 1
//                                     was offered to the lower pane; after the
//                                     repaint (start-up load and every move)
//   "kelvar: painted 0xFFF"           PaintPanes ran with these flags
//   "kelvar: font dialog"             the first-run font dialog is opening
//   "kelvar: ready X Y"               start-up done, message loop entered; X Y
//                                     is the client area's origin on screen
//   "kelvar: command N"               WM_COMMAND N went through HandleCommand,
//                                     handled or not (after its repaint; after
//                                     its dialog closed)
//   "kelvar: layout W H"              LayoutPanes for a client of W x H
//   "kelvar: section painted N X Y R" the Choose Section dialog's first paint,
//                                     N microseconds after command 119 came;
//                                     X Y its client origin on screen, R the
//                                     tree's right edge in client coordinates
//   "kelvar: bookmark mark N M"       the Bookmark item's check mark (M 1 or
//                                     0) was set for article N
//   "kelvar: search R article N at H in T us, painting P us"
//                                     a search ended with result R (1 hit, 0
//                                     nothing, -1 no memory); the current
//                                     pane shows article N with hitStart H;
//                                     T: from its start to the repainted panes
//                                     and the banner, P of it in repaints
//   "kelvar: quit"                    the main window is being destroyed
#pragma once

// Writes "kelvar: " followed by the formatted text.
void TraceMarker(const char* format, ...);
