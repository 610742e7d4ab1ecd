/*
 * Turns window messages, keys, the wheel and menu commands into operations on the reader's
 * session, then has the panes repainted and the scroll bars follow. ReaderWindowProc finds its
 * ReaderWindow in the window's user data and hands messages to the handlers here and in the pane
 * modules. Commands go through RunCommand, which counts nesting so that a close arriving inside a
 * dialog waits for the outermost command. SaveSettingsAndQuit is reached from WM_DESTROY or the
 * abort handler and does its work once; afterwards the views are gone and messages other than
 * WM_DESTROY get the platform's handling.
 */
#include "app/reader_window_win32.h"

#include <windowsx.h>

#include <initializer_list>

#include "app/export_commands_win32.h"
#include "app/navigation.h"
#include "app/pane_layout.h"
#include "app/pane_mouse_win32.h"
#include "app/startup_win32.h"
#include "app/panes_win32.h"
#include "app/find_all_win32.h"
#include "app/follow_win32.h"
#include "app/reader_search_win32.h"
#include "app/trace_win32.h"
#include "dialogs/about_dialog_win32.h"
#include "dialogs/font_choice.h"
#include "dialogs/font_dialog_win32.h"
#include "index/section_dialog_win32.h"
#include "resources/app_ids.h"
#include "base/alloc.h"
#include "settings/settings_store.h"
#include "settings/settings_win32.h"
#include "view/line_geometry.h"
#include "view/text_view.h"
#include "view/wheel_steps_win32.h"

namespace {

// Lays both panes out in the session's font again, each keeping its top
// line at the top, then repaints them once.
void ZoomPanes(ReaderWindow& reader, int32_t size) {
    ReaderSession& r = reader.session;
    // An unchanged size, such as Ctrl+0 at the chosen size, costs no layout and no repaint.
    // chosenFontSize is left alone here, which is what lets Ctrl+0 undo a zoom.
    if (r.quitting || size == r.font.size) return;
    r.font.size = size;
    for (TextView* view : {r.upperView, r.lowerView}) {
        if (!view) continue;
        // The font goes in first because the layout that follows has to measure with it. Both
        // views are done before the single repaint.
        ReplaceTextViewFont(view, r.font);
        RelayoutKeepingTopLine(view);
    }
    RepaintPanes(reader, kRepaintCleared);
    TraceMarker("zoom %d", static_cast<int>(size));
}

// Ctrl with +, =, - or 0 (main keyboard or keypad): true when it zoomed.
bool ZoomKey(ReaderWindow& reader, WPARAM key) {
    // The high bit means the key is down. Without Ctrl these keys return false and go on to the
    // ordinary key handling.
    if (!(GetKeyState(VK_CONTROL) & 0x8000)) return false;
    ReaderSession& r = reader.session;
    switch (key) {
        case VK_OEM_PLUS:  // "=" and, shifted, "+"
        case VK_ADD:
            ZoomPanes(reader, ZoomFontSize(r.font.size, 1));
            return true;
        case VK_OEM_MINUS:
        case VK_SUBTRACT:
            ZoomPanes(reader, ZoomFontSize(r.font.size, -1));
            return true;
        case '0':
        case VK_NUMPAD0:
            ZoomPanes(reader, r.chosenFontSize);
            return true;
        default:
            return false;
    }
}

// OnBottomCommand turns the command number into a fraction code by subtraction, so only numbers
// accepted here may reach it.
bool IsBottomCommand(unsigned command) {
    switch (command) {
        case IDM_BOTTOM_MINIMAL:
        case IDM_BOTTOM_HALF:
        case IDM_BOTTOM_THIRD:
        case IDM_BOTTOM_QUARTER:
        case IDM_BOTTOM_TWO_THIRDS:
        case IDM_BOTTOM_THREE_QUARTERS:
            return true;
        default:
            return false;
    }
}

// Moves view by rows without painting; repaints with code when it moved and
// keeps the current bar in step either way.
void MovePane(ReaderWindow& reader, TextView* view, int32_t rows, uint32_t code) {
    // The scroll call only moves the view, and the painting is left to one RepaintPanes. The bar
    // updated next is the current pane's, so view should already be the current one: OnKeyDown
    // passes the current view and OnMouseWheel makes its view current first.
    if (ScrollTextView(view, rows, false, true) == kScrollMovedUnpainted) RepaintPanes(reader, code);
    UpdateCurrentScrollBar(reader);
}

// Zoom, Escape and the menu key are taken first; what is left is decided by KeyMove. Returns 0 for
// a key that was used and 1 for one that was not.
LRESULT OnKeyDown(ReaderWindow& reader, WPARAM key) {
    if (ZoomKey(reader, key)) return 0;
    if (key == VK_ESCAPE) {
        ClearPaneSelections(reader);
        return 0;
    }
    if (key == VK_APPS) {
        ShowPaneMenu(reader, 0, 0, true);
        return 0;
    }
    ReaderSession& s = reader.session;
    TextView* view = CurrentPaneView(s);
    int32_t rows = 0;
    // Without a view the measures are passed as 0, so keys that do not scroll are still decided;
    // the Scroll case tests view again.
    KeyAction action =
        KeyMove(static_cast<unsigned>(key), view ? view->paintedRows : 0, view ? view->firstRow : 0,
                view ? view->lastPageStart : 0, s.flags, &rows);
    switch (action) {
        case KeyAction::Other:
            return 1;
        case KeyAction::Search:
            // With an empty search string the key does nothing, unlike the Search Again command,
            // which opens the dialog.
            if (s.searchString[0] != 0) RunReaderSearch(reader, reader.mainWindow);
            return 0;
        case KeyAction::PreviousArticle:
            PreviousArticle(s);
            return 0;
        case KeyAction::NextArticle:
            NextArticle(s);
            return 0;
        case KeyAction::Scroll:
            if (view) MovePane(reader, view, rows, view == s.upperView ? kRepaintUpperPane : kRepaintLowerPane);
            return 0;
    }
    return 0;
}

LRESULT OnVScroll(ReaderWindow& reader, WPARAM wParam, LPARAM lParam) {
    ReaderSession& r = reader.session;
    HWND window = reader.mainWindow;
    TextView* view;
    uint32_t code;
    // lParam is the handle of the bar that sent the message. The second test matters when there is
    // no lower bar: a null lParam would otherwise match the null handle and pick the lower view.
    if (reinterpret_cast<HWND>(lParam) == LowerBar(reader) && LowerBar(reader)) {
        view = r.lowerView;
        code = kRepaintFromLowerBar;
    } else {
        view = r.upperView;
        code = kRepaintUpperPane;
    }
    // Comes before the scroll so that UpdateCurrentScrollBar below moves the bar that was used.
    MakePaneCurrent(reader, view);
    int32_t rows = 0;
    if (view)
        rows = ScrollBarRows(LOWORD(wParam), HIWORD(wParam), view->paintedRows, view->firstRow,
                             view->lastPageStart);
    if (rows != 0 && ScrollTextView(view, rows, false, true) == kScrollMovedUnpainted) RepaintPanes(reader, code);
    DefWindowProcW(window, WM_VSCROLL, wParam, lParam);
    if (rows != 0) UpdateCurrentScrollBar(reader);
    return 1;
}

void OnMouseWheel(ReaderWindow& reader, WPARAM wParam, LPARAM lParam) {
    ReaderSession& r = reader.session;
    HWND window = reader.mainWindow;
    if (LOWORD(wParam) & MK_CONTROL) {
        // With Ctrl the wheel only zooms: a notch away from the user grows
        // the text, one step a notch; parts of a notch add up.
        int notches = -WheelLines(&reader.panes.zoomWheel, static_cast<int16_t>(HIWORD(wParam)), 1, 1);
        int32_t size = r.font.size;
        // The notches are turned into one final size before ZoomPanes runs: three notches in one
        // message take three steps in size but only one layout and one repaint.
        for (; notches > 0; --notches) size = ZoomFontSize(size, 1);
        for (; notches < 0; ++notches) size = ZoomFontSize(size, -1);
        ZoomPanes(reader, size);
        return;
    }
    // Wheel messages carry screen coordinates, while HitPane wants them from the toolbar's top
    // left corner, or from the client area's without a toolbar. With the toolbar at 300, 200 and
    // the pointer at 350, 500, the point tested is 50, 300.
    POINT origin{0, 0};
    RECT toolbar;
    if (reader.toolbar && GetWindowRect(reader.toolbar, &toolbar)) {
        origin.x = toolbar.left;
        origin.y = toolbar.top;
    } else {
        ClientToScreen(window, &origin);
    }
    // The cast keeps the sign: on a monitor left of the primary one, a low word of 0xFFF6 means
    // -10, not 65526.
    int32_t x = static_cast<int16_t>(LOWORD(lParam)) - origin.x;
    int32_t y = static_cast<int16_t>(HIWORD(lParam)) - origin.y;
    TextView* view;
    uint32_t code;
    if (HitPane(r.upperView, r.gutter, x, y)) {
        view = r.upperView;
        code = kRepaintUpperPane;
    } else if (!reader.panes.lowerHidden && HitPane(r.lowerView, r.gutter, x, y)) {
        view = r.lowerView;
        code = kRepaintLowerPane;
    } else {
        // A wheel turn outside both panes is dropped before WheelLines runs, so it leaves nothing
        // behind in the remainder.
        return;
    }
    // The remainder in panes.wheel is separate from zoomWheel, so part of a notch turned with Ctrl
    // does not count towards a scroll.
    const int32_t rows = WheelLines(&reader.panes.wheel, static_cast<int16_t>(HIWORD(wParam)),
                                    SystemWheelLines(), view->paintedRows - 1);
    MakePaneCurrent(reader, view);
    MovePane(reader, view, rows, code);
}

void OnBottomCommand(ReaderWindow& reader, unsigned command) {
    int32_t code = static_cast<int32_t>(command) - IDM_BOTTOM_BASE;
    // Choosing the fraction already in use changes nothing, so layout, repaint and menu mark are
    // skipped.
    if (reader.session.bottomSection == code) return;
    reader.session.bottomSection = code;
    LayoutPanes(reader, kLayoutReuseSize);
    RepaintPanes(reader, kRepaintCleared);
    // Marks the chosen item and clears the others from the first to the last identifier, which
    // works only while the bottom commands are numbered in one run.
    CheckMenuRadioItem(GetMenu(reader.mainWindow), IDM_BOTTOM_MINIMAL, IDM_BOTTOM_THREE_QUARTERS, command,
                       MF_BYCOMMAND);
}

// context points at the start time on OnChooseSection's stack, so this may be called only while
// ChooseSection is running.
void TraceSectionPainted(void* context, const SectionDialogState& state) {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const LONGLONG ticks = now.QuadPart - static_cast<LARGE_INTEGER*>(context)->QuadPart;
    // Ticks become microseconds, multiplied before dividing to keep the fraction: 25000 ticks at
    // 10000000 a second give 2500. A zero frequency yields 0 instead of a division by zero.
    const LONGLONG us = frequency.QuadPart ? ticks * 1000000 / frequency.QuadPart : 0;
    POINT origin{0, 0};
    ClientToScreen(state.window, &origin);
    const long right = state.view ? static_cast<long>(state.view->left + state.view->width) : 0;
    TraceMarker("section painted %ld %ld %ld %ld", static_cast<long>(us), static_cast<long>(origin.x),
                static_cast<long>(origin.y), right);
}

// Command 119: the index tree, loaded fresh with the bookmarks in front.
void OnChooseSection(ReaderWindow& reader) {
    if (reader.sectionDialog) return;  // one at a time
    ReaderSession& s = reader.session;
    LARGE_INTEGER start{};
    QueryPerformanceCounter(&start);
    SectionDialogRequest request{};
    request.instance = reader.instance;
    request.owner = reader.mainWindow;
    request.current = s.lesson;
    request.font = s.font;
    request.mode = SessionDisplayMode(s);
    int code = 0;
    IndexData index = LoadIndexData(&code);
    // A failed load is not the end: after the message the dialog still opens on what
    // PrependBookmarks makes of the bookmarks and the empty index.
    if (!index.bytes && code == kShortOutput) {
        MessageRequest box;
        box.text = kShortOutputText;
        ShowMessage(box);
    }
    request.index = PrependBookmarks(s.bookmarks, index);
    for (int i = 0; i < kMarkerCount; ++i) request.markers[i] = reader.markers[i];
    request.referenceWidth = reader.dialogWidth;
    request.referenceHeight = reader.dialogHeight;
    request.firstPaint = TraceSectionPainted;
    request.context = &start;
    request.open = &reader.sectionDialog;
    const uint16_t chosen = ChooseSection(request);
    // A result of 0 or the article already shown moves nowhere. quitting is tested because the
    // session can end while the dialog is open.
    if (chosen != 0 && chosen != s.lesson && !s.quitting) GoToArticle(s, chosen);
}

// Each handle is cleared once deleted, so a second call finds nothing to delete.
void DeleteMarkers(ReaderWindow& reader) {
    for (HBITMAP& marker : reader.markers) {
        if (marker) DeleteObject(marker);
        marker = nullptr;
    }
}

}  // namespace

ReaderWindow* ReaderWindowOf(HWND window) {
    // The bars are children of the main window; the pointer sits on it.
    for (HWND w = window; w; w = GetParent(w)) {
        auto* reader = reinterpret_cast<ReaderWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (reader) return reader;
        // GetParent returns the owner for an owned top-level window, so the climb stops at the
        // first window that is not a child. Otherwise a dialog owned by the main window would pass
        // for part of it.
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

void ApplyFontToPanes(ReaderWindow& reader) {
    ReaderSession& r = reader.session;
    if (r.quitting) return;
    ApplyFontToPaneViews(reader);
}

// The bookmarks are saved before they are freed, and SaveAndReleaseSession sets the quitting flag
// that turns a second call away at the top. The quit message is posted last, when everything is
// stored and released.
void SaveSettingsAndQuit(ReaderWindow& reader) {
    if (reader.session.quitting) return;
    DeleteMarkers(reader);
    SaveBookmarks(reader.session.bookmarks, kBookmarkStore);
    FreeBookmarks(&reader.session.bookmarks);
    SaveAndReleaseSession(&reader.session);
    ReleaseSearchCache(reader);
    ReleasePrintSession(&reader.printSession);
    PostQuitMessage(0);
}

// Toggle mode reads the mark from the menu and ignores state; otherwise state decides.
// GetMenuState gives -1 for an item that does not exist, which counts as unchecked and so toggles
// to 1. The result is the new state, for the caller to store.
int UpdateMenuCheck(HMENU menu, int mode, unsigned command, int state) {
    int on;
    if (mode == kMenuCheckToggle) {
        UINT present = GetMenuState(menu, command, MF_BYCOMMAND);
        on = (present != static_cast<UINT>(-1) && (present & MF_CHECKED)) ? 0 : 1;
    } else {
        on = state ? 1 : 0;
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    info.fState = on ? MFS_CHECKED : MFS_UNCHECKED;
    SetMenuItemInfoW(menu, command, FALSE, &info);
    return on;
}

void SyncReverseCheck(ReaderWindow& reader, int mode) {
    ReaderSession& r = reader.session;
    // In toggle mode the menu leads: its mark is flipped and the flag then follows the returned
    // state. The views get the new mode here, but nothing is repainted, so the caller does that
    // when the panes are already visible.
    int on = UpdateMenuCheck(GetMenu(reader.mainWindow), mode, IDM_REVERSE, (r.flags & kFlagReverse) ? 1 : 0);
    if (on)
        r.flags |= kFlagReverse;
    else
        r.flags &= ~kFlagReverse;
    ApplyDisplayMode(&r);
}

const BookmarkValueIo kBookmarkStore{ReadSettingBlock, WriteSettingBlock};

void SyncBookmarkCheck(ReaderWindow& reader, int mode) {
    const ReaderSession& r = reader.session;
    HMENU menu = GetMenu(reader.mainWindow);
    UpdateMenuCheck(menu, mode, IDM_BOOKMARK, IsBookmarked(r.bookmarks, r.lesson));
    // Read back from the menu, so the trace reports the mark it really carries rather than the one
    // asked for.
    const UINT state = GetMenuState(menu, IDM_BOOKMARK, MF_BYCOMMAND);
    TraceMarker("bookmark mark %u %d", static_cast<unsigned>(r.lesson),
                state != static_cast<UINT>(-1) && (state & MF_CHECKED) ? 1 : 0);
}

// Returns 0 for a command that was handled and 1 for an unknown one, which ReaderWindowProc passes
// on to the platform. Call it through RunCommand, as the Exit case relies on commandDepth counting
// the running command.
int HandleCommand(ReaderWindow& reader, unsigned command) {
    HWND window = reader.mainWindow;
    if (IsBottomCommand(command)) {
        OnBottomCommand(reader, command);
        return 0;
    }
    if (HandleFollowCommand(reader, command)) return 0;
    switch (command) {
        case IDM_NEXT_ARTICLE:
            NextArticle(reader.session);
            break;
        case IDM_PREVIOUS_ARTICLE:
            PreviousArticle(reader.session);
            break;
        case IDM_REVERSE:
            SyncReverseCheck(reader, kMenuCheckToggle);
            RepaintPanes(reader, kRepaintAll);
            break;
        case IDM_CHOOSE_ARTICLE:
            OnChooseSection(reader);
            break;
        case IDM_BOOKMARK: {
            ReaderSession& s = reader.session;
            ToggleBookmark(&s.bookmarks, s.lesson, IsBookmarked(s.bookmarks, s.lesson), window);
            // Set from the bookmark list, not toggled, so the mark stays right even if the list
            // did not change.
            SyncBookmarkCheck(reader, kMenuCheckSet);
            break;
        }
        case IDM_SEARCH:
            ShowReaderSearchDialog(reader);
            break;
        case IDM_FIND_ALL:
        case IDM_SEARCH_AGAIN:
            // With nothing to search for yet, the dialog asks for it.
            if (reader.session.searchString[0] == 0)
                ShowReaderSearchDialog(reader);
            else if (command == IDM_FIND_ALL)
                RunFindAll(reader, window);
            else
                RunReaderSearch(reader, window);
            break;
        case IDM_CHECK_UPDATES:
            CheckForUpdates(window);
            break;
        case IDM_ABOUT:
            ShowAboutDialog(window);
            break;
        case IDM_EXIT:
            // Inside another command (a dialog's loop) the window must outlive it.
            if (reader.commandDepth > 1)
                reader.closePending = true;
            else
                DestroyWindow(window);
            break;
        case IDM_FONT:
            if (ShowFontDialog(window, &reader.session.font) == IDOK) {
                // Ctrl+0 returns to the size chosen last, so that size moves only when the dialog
                // ends with OK.
                reader.session.chosenFontSize = reader.session.font.size;
                ApplyFontToPanes(reader);
            }
            break;
        case IDM_COPY:
        case IDM_APPEND:
            CopyCurrentPane(reader, command == IDM_APPEND);
            break;
        case IDM_COPY_WITHOUT_POINTS:
            CopyCurrentPane(reader, false, true);
            break;
        case IDM_SELECT_PARAGRAPH:
            SelectPaneParagraph(reader);
            break;
        case IDM_SELECT_ALL:
            SelectPaneAll(reader);
            break;
        case IDM_PRINT:
            PrintCurrentPane(reader);
            break;
        default:
            return 1;
    }
    return 0;
}

namespace {
void AbortToQuit(void* context) {
    SaveSettingsAndQuit(*static_cast<ReaderWindow*>(context));
}

// Runs a command; a close that arrived meanwhile is carried out once the
// outermost command has returned.
int RunCommand(ReaderWindow& reader, unsigned command) {
    // Exit from the menu runs at depth 1 and destroys the window at once. Exit inside a dialog
    // opened by a command runs at depth 2 and only sets closePending; the depth then falls to 1
    // and 0, and the window is destroyed below.
    ++reader.commandDepth;
    const int notHandled = HandleCommand(reader, command);
    --reader.commandDepth;
    if (reader.commandDepth == 0 && reader.closePending && reader.mainWindow) {
        // Cleared before DestroyWindow, which sends WM_DESTROY before it returns.
        reader.closePending = false;
        DestroyWindow(reader.mainWindow);
    }
    return notHandled;
}
}  // namespace

// A case that returns has dealt with the message; one that breaks leaves it to DefWindowProcW at
// the end. WM_NCCREATE takes that way too, since creation goes on only if it gets a true answer.
LRESULT CALLBACK ReaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The ReaderWindow comes with CreateWindowExW and stays on the window.
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    ReaderWindow* reader = reinterpret_cast<ReaderWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages come while no pointer is stored: WM_GETMINMAXINFO before WM_NCCREATE, and
    // WM_NCDESTROY after WM_DESTROY has cleared it.
    if (!reader) return DefWindowProcW(window, message, wParam, lParam);
    ReaderSession& r = reader->session;
    // After save-and-quit (out of memory) the views are released: only the
    // platform's own handling until the loop takes the quit message.
    if (r.quitting && message != WM_DESTROY) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_CREATE:
            // Comes first because the calls after it work on what it makes: SyncReverseCheck, for
            // one, hands the Reverse bit to the views.
            CreateToolbarAndPanes(*reader, window);
            ApplySelectionColours(*reader);
            SyncReverseCheck(*reader, kMenuCheckSet);
            SyncBookmarkCheck(*reader, kMenuCheckSet);
            SyncFollowCheck(*reader, kMenuCheckSet);
            // From now on there is something to save: an abort before this
            // point must not write defaults over the stored values.
            SetAbortHandler(AbortToQuit, reader);
            return 0;
        case WM_DESTROY:
            TraceMarker("quit");
            ReleasePaneDc(*reader);
            if (reader->toolbar) DestroyWindow(reader->toolbar);
            reader->toolbar = nullptr;
            // SaveSettingsAndQuit posts the quit message itself. When an abort has already saved,
            // the views are gone and only the message is posted.
            if (!r.quitting) {
                SaveWindowPlacement(window);
                SaveSettingsAndQuit(*reader);
            } else {
                PostQuitMessage(0);
            }
            // The handler holds a pointer to this ReaderWindow, so it is taken away once the
            // window is going.
            SetAbortHandler(nullptr, nullptr);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return 0;
        case WM_SIZE:
            LayoutPanes(*reader, static_cast<uint32_t>(lParam));
            return 0;
        case WM_PAINT:
            // An ordinary WM_PAINT has a wParam of 0, which makes PaintPanes use BeginPaint and
            // EndPaint; a sender may pass a device context instead.
            PaintPanes(*reader, reinterpret_cast<HDC>(wParam), kRepaintWindow);
            return 0;
        case WM_ERASEBKGND:
            // 1 tells the platform the background is done; otherwise its own erase runs.
            if (ErasePaneBackground(*reader, reinterpret_cast<HDC>(wParam))) return 1;
            break;
        case WM_HELP:
            // F1 in one of our dialogs comes here too: About over it would
            // enable this window again when it closes, under the dialog.
            if (reader->commandDepth > 0 || !IsWindowEnabled(window)) {
                TraceMarker("help refused");
                return TRUE;
            }
            RunCommand(*reader, IDM_ABOUT);
            return TRUE;
        case WM_CLOSE:
            if (reader->commandDepth > 0) {
                TraceMarker("close deferred");
                reader->closePending = true;
                return 0;
            }
            // With no command running, DefWindowProcW answers WM_CLOSE by destroying the window.
            break;
        // wParam is false when the end of the session was called off; the program then runs on and
        // nothing is saved.
        case WM_ENDSESSION:
            // The session ends without WM_DESTROY: what a normal exit saves.
            if (wParam && !r.quitting) SaveForEndOfSession(*reader);
            return 0;
        case WM_KEYDOWN:
            return OnKeyDown(*reader, wParam);
        case WM_COMMAND: {
            TraceMarker("clock command %u %.3f", static_cast<unsigned>(LOWORD(wParam)), TraceClock());
            int notHandled = RunCommand(*reader, LOWORD(wParam));
            TraceMarker("command %u", static_cast<unsigned>(LOWORD(wParam)));
            if (notHandled == 0) return 0;
            break;
        }
        case WM_VSCROLL:
            return OnVScroll(*reader, wParam, lParam);
        case WM_LBUTTONDOWN:
            // The macros keep the sign of the coordinates, which a captured drag needs: left of or
            // above the client area they are negative.
            OnPaneButtonDown(*reader, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_SHIFT) != 0);
            return 0;
        case WM_MOUSEMOVE:
            OnPaneMouseMove(*reader, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnPaneButtonUp(*reader, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_CAPTURECHANGED:
            // lParam is the window gaining the capture; when it is this window itself, nothing was
            // lost.
            if (reinterpret_cast<HWND>(lParam) != window) OnPaneCaptureLost(*reader);
            return 0;
        case WM_TIMER:
            if (OnPaneTimer(*reader, wParam)) return 0;
            break;
        case WM_RBUTTONDOWN:
            OnPaneRightButton(*reader, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_CONTEXTMENU:
            // The keys open it themselves (below), at the current pane.
            if (lParam != -1) ShowPaneMenu(*reader, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), false);
            return 0;
        case WM_SYSKEYDOWN:
            // F10 arrives as a system key. Without Shift it goes on to the platform, which
            // activates the menu bar.
            if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
                ShowPaneMenu(*reader, 0, 0, true);
                return 0;
            }
            break;
        case WM_SYSCOLORCHANGE:
            ApplySelectionColours(*reader);
            break;
        case WM_MOUSEWHEEL:
            OnMouseWheel(*reader, wParam, lParam);
            return 0;
        // DefWindowProcW turns an unhandled WM_XBUTTONUP into WM_APPCOMMAND, so a handled one must
        // return here or a single click could move twice.
        case WM_XBUTTONUP:
        case WM_APPCOMMAND:
            // The mouse's (or keyboard's) back and forward buttons.
            if (HandleHistoryButton(*reader, message, wParam, lParam)) return TRUE;
            break;
        case WM_NOTIFY:
            if (ToolbarTip(*reader, reinterpret_cast<NMHDR*>(lParam))) return 0;
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
