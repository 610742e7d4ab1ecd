// Copy and Append on the real clipboard: the pane's article as Unicode text
// (legacy modes) or as a right-to-left RTF document (Unicode mode), replacing
// or continuing what the clipboard holds.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "export/display_mode.h"

// Old data larger than this is not copied for an append (the append gives
// up, the clipboard stays as it is), so no other program's data can make the
// guarded allocator end the run.
constexpr uint32_t kMaxClipboardRead = 32u << 20;

// The registered format of the RTF.
constexpr const wchar_t* kRtfFormatName = L"Rich Text Format";

// What CopyPane and the put routines report.
enum CopyResult {
    kCopyDone = 0,
    kCopyNothing = 1,        // no article text
    kCopyNoMemory = 2,       // a buffer or the global block could not be had
    kCopyOverflow = 3,       // the rendering did not fit (the user was told)
    kCopyNotOpened = 4,      // the clipboard would not open: nothing changed
    kCopyOldTooLarge = 5,    // an append onto data beyond kMaxClipboardRead (the user was told)
    kCopyNotSet = 6,         // the clipboard refused the block
    kCopyOldUnreadable = 7,  // an append onto data that could not be read: nothing changed
};

enum ReadStatus {
    kReadDone = 0,
    kReadNoData = 1,     // no data in that format: an append is a plain copy
    kReadNotOpened = 2,  // the clipboard would not open
    kReadTooLarge = 3,
    kReadNoMemory = 4,
    kReadUnlockable = 5,  // data there but not readable
};

// The system calls the clipboard code makes, so that tests can make each
// of them fail.
struct ClipboardCalls {
    BOOL(WINAPI* openClipboard)(HWND);
    HGLOBAL(WINAPI* globalAlloc)(UINT, SIZE_T);
    LPVOID(WINAPI* globalLock)(HGLOBAL);
    HANDLE(WINAPI* setClipboardData)(UINT, HANDLE);
};
// Replaces them (a null member: the system's); returns the set before.
ClipboardCalls SetClipboardCalls(const ClipboardCalls& calls);

// A private copy of clipboard data, without its terminator. bytes comes from
// AllocOrAbort and is released with PlainFree.
struct ClipboardCopy {
    int status;
    uint8_t* bytes;
    uint32_t length;
};

// Reads the data of format (0 = CF_UNICODETEXT) up to its terminator, never
// past the block's GlobalSize, whether or not a terminator is there.
ClipboardCopy ReadClipboard(HWND owner, UINT format);

// CF_UNICODETEXT: the units, after the old text when appending.
int PutClipboardText(HWND owner, const char16_t* units, bool append);
// "Rich Text Format" only: a new document, or the old one continued after
// the separator row when appending.
int PutClipboardRtf(HWND owner, const char16_t* units, bool append);

// CF_UNICODETEXT and "Rich Text Format" (the body continued in a document)
// in one opening of the clipboard; appending extends both, each after what
// that format held, another program's plain text included.
int PutClipboardTextAndRtf(HWND owner, const char16_t* units, const char* body, uint32_t bodyLength,
                           bool append);

// What a copy is taken from.
struct CopyRequest {
    HWND owner;           // the reader window: opens the clipboard, owns the messages
    const uint8_t* text;  // the pane's article, or nullptr
    size_t size;          // its readable bytes (ArticleExtent for a view's text)
    DisplayMode mode;     // the pane's display mode
    bool withoutPoints = false;  // Copy Without Points: the letters alone
};

// Text rendered already (a selection): the units alone in legacy modes; in
// Unicode mode the units and the RTF body (RtfBody's of the units when null).
struct UnitsCopy {
    HWND owner;
    const char16_t* units;
    const char* rtfBody;
    uint32_t rtfLength;
    DisplayMode mode;
};
// Copy or Append of such text; failures are told as CopyPane tells them.
int CopyUnits(const UnitsCopy& request, bool append);

// The Copy (append false) and Append to ClipBoard (append true) commands:
// renders the article and puts it out as text (legacy modes) or as text and
// RTF (Unicode mode). The new
// block is complete before the clipboard is opened, so a failure leaves the
// old contents in place (except a refused block, after the clipboard was
// emptied). Every failure but a missing text is told to the user, so an
// append that gave up never looks done.
int CopyPane(const CopyRequest& request, bool append);
