// The reader's session: what it is showing and how, owned by the reader
// window (app/reader_window_win32.h) and handed to every portable operation
// that needs it. Portable, so navigation and the panes' logic run natively on
// FakeSurface views.
#pragma once
#include <cstdint>

#include "app/history.h"
#include "bookmarks/bookmarks.h"
#include "settings/settings_store.h"
#include "store/char_code.h"
#include "view/font_record.h"

struct TextView;
struct CommentaryLinks;

// followedParagraph before the upper pane was followed in this pair.
constexpr int32_t kNotFollowed = -2;

// What the session asks of its window; null members are skipped.
struct SessionHooks {
    void* context;                                    // handed back to every hook
    void (*repaint)(void* context, uint32_t flags);   // RepaintPanes
    void (*updateBothBars)(void* context);            // both scroll bars follow their panes
    void (*articleChanged)(void* context);            // a move loaded the upper pane
    void* owner;                                      // owner window of message boxes (HWND)
};

struct ReaderSession {
    FontRecord font;                          // the display font choice
    uint8_t searchString[kSearchStringBytes];  // at most 33 codes and a NUL
    uint16_t lesson;              // current article (the chapter in the upper pane)
    uint16_t lastPosition;        // upper pane's first row at start-up
    uint16_t bottomLastPosition;  // lower pane's first row at start-up
    uint32_t flags;               // the Flags word
    int32_t bottomSection;        // lower-pane fraction code
    int32_t gutter;               // "SurroundingGutter", pixels
    TextView* upperView;          // the chapter pane; owned
    TextView* lowerView;          // the commentary pane; owned
    TextView* currentView;        // the pane keys, Copy, Print and the search act on; null = upper
    bool quitting;                // save-and-quit ran: the views are gone
    bool fontSizeRepaired;        // the stored size was unusable: save the size even when 0
    int32_t chosenFontSize;       // the size chosen last in the font dialog (or loaded): Ctrl+0
    BookmarkList bookmarks;       // loaded and saved with the settings
    // The bytes each view's text may be read over (decoded length and its
    // zero tail), 0 without a text: what the links are built over.
    uint32_t upperBytes;
    uint32_t lowerBytes;
    CommentaryLinks* links;     // of the pair shown, made at its load; owned, null when none
    int32_t followedParagraph;  // the upper top paragraph the lower pane was last moved for
    PlaceHistory history;       // Back and Forward, for the run
    SessionHooks hooks;
};

// The values that hold before the settings are loaded.
void ResetSession(ReaderSession* session);
// Takes the loaded values in.
void ApplySettings(ReaderSession* session, const StoredSettings& values);
// The values to store at exit: the panes' first rows from the views, and a
// chapter for a current number that names no article.
StoredSettings SessionSettings(const ReaderSession& session);

// How the panes map codes: DisplayBase and the effective Reverse bit.
DisplayMode SessionDisplayMode(const ReaderSession& session);
// Hands the session's display mode to both views (after Reverse or a font change).
void ApplyDisplayMode(ReaderSession* session);

// The current pane's view, or the upper one; null after save-and-quit.
TextView* CurrentPaneView(const ReaderSession& session);

// Saves the values and releases both views; runs once (later calls do
// nothing). False when it had run already.
bool SaveAndReleaseSession(ReaderSession* session);
