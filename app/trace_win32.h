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
//   "kelvar: copied R in U us"        Copy or Append ran: CopyResult R (0 = the
//                                     clipboard is set), U microseconds
//   "kelvar: printed P pages, result R"  Print ended: P pages, PrintResult R
//                                     (5 = no job was started)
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
//   "kelvar: tops A upper R O W lower R O W at X Y"
//                                     before each repaint of the panes: the
//                                     chapter A; for each pane its top line's
//                                     record R (0 = the heading), offset O and
//                                     top row W; X Y the lower pane's middle
//                                     column and top edge in client coordinates
//   "kelvar: follow in U us"          the lower pane followed the upper one's
//                                     top paragraph, in U microseconds
//   "kelvar: follow mark M"           "Commentary Follows Text" is checked (1)
//                                     or not (0)
//   "kelvar: quoted line followed R marks S E"
//                                     a click on a quoted line brought chapter
//                                     record R up, the words S..E marked
//   "kelvar: back M", "kelvar: forward M"
//                                     Back or Forward went to a place (M 1) or
//                                     had none (M 0)
//   "kelvar: quit"                    the main window is being destroyed
//
// Timed markers carry the high-resolution clock in milliseconds since the
// process started (three decimals), so a driver can take the reader's own
// figures without counting its own latency:
//
//   "kelvar: clock start T"           entry point reached
//   "kelvar: clock key K T"           WM_KEYDOWN / WM_SYSKEYDOWN of virtual key
//                                     K taken from the queue
//   "kelvar: clock command N T"       WM_COMMAND N reached the window
//   "kelvar: clock painted 0xFFF T D" PaintPanes with these flags ended at T
//                                     after D milliseconds
#pragma once

// Writes "kelvar: " followed by the formatted text.
void TraceMarker(const char* format, ...);
// Milliseconds since the first call (the entry point makes it), from the
// performance counter.
double TraceClock();
