// Print on the real platform: the page setup dialog with the stored margins
// and printer, the printer's device context and document, the page loop of
// print_layout.h on a GdiSurface over it, and the end or abort of the job.
#pragma once
#include <windows.h>

#include <cstdint>

#include "export/print_layout.h"

// The registry values printing keeps, through the settings primitives the
// application hands in.
struct PrintSettingsAccess {
    int32_t (*readInt)(const char16_t* name, int32_t defaultValue);
    int (*writeDword)(const char16_t* name, uint32_t value);
    // The stored bytes (released with PlainFree) and their size; nullptr
    // when the value is missing or unreadable.
    uint8_t* (*readBytes)(const char16_t* name, uint32_t* size);
    int (*writeBlock)(const char16_t* name, const void* bytes, uint32_t size);
};

// What outlives a print job: the DEVMODE of the last successful setup,
// offered to the dialog when the registry holds none.
struct PrintSession {
    HGLOBAL devMode = nullptr;
};
void ReleasePrintSession(PrintSession* session);

using PageSetupFunction = BOOL(WINAPI*)(LPPAGESETUPDLGW);
using DialogErrorFunction = DWORD(WINAPI*)();

struct PrintRequest {
    HWND owner;
    HINSTANCE instance;
    const uint8_t* text;  // the pane's article, borrowed; nullptr: nothing happens
    FontRecord font;      // the pane's face and size
    DisplayMode mode;     // the pane's display mode
    const char16_t* siteAddress;
    PrintSettingsAccess settings;
    PrintSession* session;
    // The dialog and its extended error: PageSetupDlgW and
    // CommDlgExtendedError when null (tests put their own).
    PageSetupFunction pageSetup;
    DialogErrorFunction dialogError;
};

constexpr const char16_t* kPrintDocumentName = u"Kelvaros";

// Shows the page setup dialog and returns a printer dc with a started
// document and first page, or nullptr (the user was told why, except for a
// refused StartDocW). On success fills margins with what the user confirmed
// and stores them and the printer.
HDC PrinterSetup(const PrintRequest& request, const char16_t* documentName, PrintMargins* margins);

// The Print command: every page of the article, or, when a page fails, the
// job aborted so nothing half-printed stays in the spooler, and a message.
// Reports kPrintNotStarted when no job was started (no text, or the setup
// did not give a printer).
PrintReport PrintPane(const PrintRequest& request);

// EndDoc, then DeleteDC; false when EndDoc failed.
bool EndPrintJob(HDC dc);
