// The modal Choose Section dialog (template 118): the whole client area is
// one IndexView beside the dialog's standard vertical scroll bar. A click on
// a chapter line ends it with that article; Esc and the close box with 0.
// A focus line, drawn with the system's focus rectangle, starts on the
// current chapter: Up and Down move it, Right or "+" opens its group, Left or
// "-" closes it (Left on a chapter line goes to its group), Enter picks its
// chapter or opens and closes its group. Enter without a focus line keeps the
// current article.
#pragma once
#include <windows.h>

#include <cstdint>

#include "index/index_view.h"
#include "view/gdi_surface_win32.h"
#include "view/wheel_steps.h"

struct SectionDialogState;

// Everything the dialog needs from the reader.
struct SectionDialogRequest {
    HINSTANCE instance;       // holds template 118
    HWND owner;               // the main window
    uint16_t current;         // the current article ("Lesson")
    FontRecord font;          // the reader's font record
    DisplayMode mode;         // how codes become units
    IndexData index;          // the index with the bookmark section in front; taken
    HBITMAP markers[3];       // 201 closed group, 202 open group, 203 chapter
    int32_t referenceWidth;   // the main window's size as the pane layout
    int32_t referenceHeight;  // last recorded it: the dialog takes 3/4 of it
    RECT* lastRect;           // optional: the dialog's window rectangle when it ended
    // Optional: called once the tree was first painted, with the open dialog.
    void (*firstPaint)(void* context, const SectionDialogState& state);
    void* context;  // handed to firstPaint
};

// The open dialog's state; lives for one ChooseSection.
struct SectionDialogState {
    uint16_t result;  // what ChooseSection returns; starts as the current article
    uint16_t current;
    HWND window;
    HDC dc;                       // from the dialog at initialisation, released at destruction
    GdiSurface surface{nullptr};  // over dc (over the paint's dc while painting)
    RECT client;                  // client rectangle, less the scroll bar while it is hidden
    IndexView* view;
    const SectionDialogRequest* request;
    bool painted;
    // The focus rectangle as drawn last. It is drawn by inversion, so it is
    // drawn again to take it away, unless a paint of the tree wiped it.
    RECT focusRect;
    bool focusDrawn;
    uint32_t focusPaint;  // the view's paintSerial it was drawn after
    WheelSteps wheel;     // what the wheel turned short of a line
};

// The one open dialog, if any (null when none): 119 is ignored while it is
// open, and tests reach the dialog through it.
struct SectionDialogRun {
    SectionDialogState* active;
};
SectionDialogRun& SectionDialog();

// Runs dialog 118 owned by request.owner; returns the chosen article, the
// current one (Enter), or 0 (cancelled, or a dialog already open).
uint16_t ChooseSection(const SectionDialogRequest& request);

INT_PTR CALLBACK SectionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
