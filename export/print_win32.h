// Print on the real platform: the page setup dialog with the stored margins
// and printer, the printer's device context and document, the page loop of
// print_layout.h on a GdiSurface over it, and the end or abort of the job.
#pragma once
#include <windows.h>

#include <cstdint>

#include "export/print_layout.h"
#include "export/printer_blocks.h"
#include "view/gdi_surface_win32.h"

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

// What outlives a print job: the DEVMODE and DEVNAMES of the last
// successful setup, offered to the dialog when the registry holds none, and
// the printer dc of a job that never came back (a fault inside the driver is
// swallowed around the window procedure), aborted at the next print or at
// the end of the run.
struct PrintSession {
    HGLOBAL devMode = nullptr;
    HGLOBAL devNames = nullptr;
    HDC openJob = nullptr;
    PaperSize paper{0, 0};  // of the last setup, for bounding the stored margins
};
// Aborts a job left open (true when there was one) and frees the blocks.
bool ReleasePrintSession(PrintSession* session);

// The printer's surface. The PostScript driver sends a face by its
// TrueType outlines, and faults on a face that has none ('glyf': CFF faces
// such as David CLM), whatever the text call; text in such a face goes
// down as filled outlines instead, clipped as the text would be.
class PrinterSurface : public GdiSurface {
public:
    explicit PrinterSurface(HDC dc) : GdiSurface(dc) {}
    int DrawTextUnits(const char16_t* units, int n, Rect* rect, uint32_t format) override;
    bool DrawGlyphsAt(const uint16_t* glyphs, const int32_t* x, int n, int y, const Rect& clip) override;
    // Whether the selected face goes down as outlines.
    bool DrawsOutlines();
    // Tests: outlines whatever the face.
    void set_always_outlines(bool on) { alwaysOutlines_ = on; }

private:
    bool alwaysOutlines_ = false;
};

using PageSetupFunction = BOOL(WINAPI*)(LPPAGESETUPDLGW);
using PrinterExistsFunction = bool (*)(const char16_t* device);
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
    // Whether a stored printer is still there (OpenPrinterW when null): the
    // dialog is not given one that is gone (it would not open under Wine).
    PrinterExistsFunction printerExists;
};

constexpr const char16_t* kPrintDocumentName = u"Kelvaros";

// Shows the page setup dialog and returns a printer dc with a started
// document and first page, or nullptr (the user was told why, except for a
// cancel). The stored margins are bounded (BoundPrintMargins) before the
// dialog sees them and after it. On success fills margins with what the
// user confirmed and stores them and the printer (DEVMODE and DEVNAMES).
HDC PrinterSetup(const PrintRequest& request, const char16_t* documentName, PrintMargins* margins);

// The Print command: every page of the article, or, when a page fails, the
// job aborted so nothing half-printed stays in the spooler, and a message.
// Reports kPrintNotStarted when no job was started (no text, or the setup
// did not give a printer).
PrintReport PrintPane(const PrintRequest& request);

// EndDoc, then DeleteDC; false when EndDoc failed, and the job is aborted.
bool EndPrintJob(HDC dc);
