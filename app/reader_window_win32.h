// The reader's main window: start-up and the single-instance hand-over, the
// window procedure with its keys, scroll bars, wheel and command table, the
// menu check marks and the message loop. The ReaderWindow owns everything
// the window needs, the session included; the window procedure reaches it
// through the window (GWLP_USERDATA), never through a global.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/find_all_win32.h"
#include "app/pane_buffer_win32.h"
#include "base/product.h"
#include "app/pane_layout.h"
#include "app/pane_mouse.h"
#include "app/reader_session.h"
#include "export/print_win32.h"
#include "view/gdi_surface_win32.h"

struct ArticleFoldCache;
struct SectionDialogState;

// Class name and title alike.
constexpr const wchar_t* kReaderClassName = L"" KELVAR_PRODUCT_NAME;
constexpr int kRefusedExitCode = -1;
constexpr int kMarkerCount = 3;
constexpr int kFirstMarkerBitmap = 201;  // bitmaps 201, 202, 203: the index markers

// Called with the flags of every PaintPanes that drew (tests watch the
// repaint codes through it).
using PaintObserver = void (*)(uint32_t flags);

struct ReaderWindow {
    HINSTANCE instance = nullptr;
    int startShowCommand = SW_SHOWNORMAL;  // the process's own show command
    HWND mainWindow = nullptr;
    HWND toolbar = nullptr;
    HBITMAP markers[kMarkerCount] = {};  // loaded with the settings, deleted at save-and-quit
    HDC paneDc = nullptr;                // the window's dc both panes draw through
    GdiSurface surface{nullptr};         // over paneDc; paints are handed one over their canvas
    PaneBuffer paneBuffer;               // the panes are painted here, then blitted
    PaneLayout panes{};
    WNDPROC previousBarProc = nullptr;  // of the scroll-bar class
    int32_t dialogWidth = 0;            // reference size for the Choose Section dialog
    int32_t dialogHeight = 0;
    PaintObserver paintObserver = nullptr;
    ArticleFoldCache* searchCache = nullptr;  // what earlier searches kept of the text
    PrintSession printSession{};  // the printer chosen last in this run
    FindAllList findAll;          // Find All's list and its window, kept between runs
    SectionDialogState* sectionDialog = nullptr;  // the open Choose Section dialog, if any
    // Commands on the stack: a modal dialog or nested loop of ours may be
    // running, so no second level opens and a close waits for the return.
    int commandDepth = 0;
    bool closePending = false;
    bool painted = false;  // the panes were painted once
    PaneMouse mouse = NoPaneMouse();  // presses, drags and clicks in the panes
    ReaderSession session{};
};

// The ReaderWindow of a main window (or of one of its children), or null.
ReaderWindow* ReaderWindowOf(HWND window);


LRESULT CALLBACK ReaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 0 when the command was handled, 1 when not.
int HandleCommand(ReaderWindow& reader, unsigned command);
// mode != 0: set the mark to state; mode 0: invert the present mark. The new
// state (1 on, 0 off) is written as the item's whole state.
int UpdateMenuCheck(HMENU menu, int mode, unsigned command, int state);
constexpr int kMenuCheckToggle = 0;
constexpr int kMenuCheckSet = 1;
// The Reverse item's mark and Flags bit 0x800, kept equal.
void SyncReverseCheck(ReaderWindow& reader, int mode);
// The Bookmark item's mark: on while the current chapter is bookmarked.
void SyncBookmarkCheck(ReaderWindow& reader, int mode);
// "Bookmarks" through the settings store's registry primitives.
extern const BookmarkValueIo kBookmarkStore;
// After a successful first-run or menu font choice: both panes, upper first.
void ApplyFontToPanes(ReaderWindow& reader);
// Saves the placement and every setting, releases the views and bitmaps and
// posts the quit message; runs once. Also what a failed AllocOrAbort runs.
void SaveSettingsAndQuit(ReaderWindow& reader);
