#include "export/print_win32.h"

#include <cstring>
#include <string>
#include <vector>

#include <winspool.h>

#include "base/alloc.h"
#include "base/message.h"
#include "export/printer_blocks.h"
#include "view/gdi_surface_win32.h"

namespace {

const char16_t* const kMarginNames[4] = {u"PrintLeft", u"PrintTop", u"PrintRight", u"PrintBottom"};
constexpr const char16_t* kDevModeName = u"DevMode";
constexpr const char16_t* kDevNamesName = u"DevNames";
constexpr const char16_t* kPrintErrorCaption = u"Error Printing";
constexpr const char16_t* kJobLeftOpenText =
    u"The last print job did not finish. It was cancelled, and nothing of it is printed.";
constexpr const char16_t* kStartDocText = u"The printer did not start the job.";

void Tell(HWND owner, const char16_t* text, const char16_t* caption) {
    MessageRequest box;
    box.text = text;
    box.caption = caption;
    box.owner = owner;
    ShowMessage(box);
}

const wchar_t* W(const char16_t* s) {
    return reinterpret_cast<const wchar_t*>(s);
}

HGLOBAL BlockFrom(const void* bytes, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, bytes, size);
    GlobalUnlock(block);
    return block;
}

// The stored bytes of name, or empty.
std::vector<uint8_t> StoredBytes(const PrintSettingsAccess& settings, const char16_t* name) {
    std::vector<uint8_t> bytes;
    if (!settings.readBytes) return bytes;
    uint32_t size = 0;
    uint8_t* stored = settings.readBytes(name, &size);
    if (stored) bytes.assign(stored, stored + size);
    PlainFree(stored);
    return bytes;
}

// Whether the spooler still knows the printer.
bool PrinterThere(const char16_t* device) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(W(device)), &printer, nullptr)) return false;
    ClosePrinter(printer);
    return true;
}

// The stored printer as blocks for the dialog: the "DevMode" when its sizes
// agree (a block that does not fit is dropped, not used), with the
// "DevNames" stored beside it when that names the same printer, or else one
// made from the DEVMODE's own device name. Without DEVNAMES the dialog
// takes the default printer whatever the DEVMODE says.
void StoredPrinter(const PrintSettingsAccess& settings, PrinterExistsFunction exists, HGLOBAL* devMode,
                   HGLOBAL* devNames) {
    const std::vector<uint8_t> mode = StoredBytes(settings, kDevModeName);
    if (!DevModeUsable(mode.data(), mode.size())) return;
    std::vector<uint8_t> names = StoredBytes(settings, kDevNamesName);
    if (!DevNamesMatchDevMode(names.data(), names.size(), mode.data(), mode.size()))
        names = MakeDevNames(u"winspool", DevModeDeviceName(mode.data(), mode.size()), u"");
    std::u16string device;
    // A printer that is gone: the dialog takes the default one.
    if (!DevNamesDeviceName(names.data(), names.size(), &device) || !exists(device.c_str())) return;
    *devMode = BlockFrom(mode.data(), mode.size());
    *devNames = *devMode && !names.empty() ? BlockFrom(names.data(), names.size()) : nullptr;
}

// Stores a block the dialog returned under name.
void StoreBlock(const PrintSettingsAccess& settings, const char16_t* name, HGLOBAL block) {
    if (!settings.writeBlock || !block) return;
    const SIZE_T size = GlobalSize(block);
    const void* p = size ? GlobalLock(block) : nullptr;
    if (!p) return;
    settings.writeBlock(name, p, static_cast<uint32_t>(size));
    GlobalUnlock(block);
}

HGLOBAL CopyOfBlock(HGLOBAL source) {
    if (!source) return nullptr;
    const SIZE_T size = GlobalSize(source);
    const void* p = size ? GlobalLock(source) : nullptr;
    if (!p) return nullptr;
    HGLOBAL copy = BlockFrom(p, size);
    GlobalUnlock(source);
    return copy;
}

// The device name from DEVNAMES, read before the block goes: dmDeviceName
// keeps only 31 characters and a longer printer name would not open.
std::u16string DeviceNameOf(HGLOBAL devNames) {
    std::u16string name;
    if (!devNames) return name;
    const SIZE_T size = GlobalSize(devNames);
    const auto* p = static_cast<const uint8_t*>(size ? GlobalLock(devNames) : nullptr);
    if (p) {
        DevNamesDeviceName(p, size, &name);
        GlobalUnlock(devNames);
    }
    return name;
}

void FreeIfSet(HGLOBAL* block) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
}

class PrinterPages : public PageControl {
public:
    explicit PrinterPages(HDC dc) : dc_(dc) {}
    bool StartPage() override { return ::StartPage(dc_) > 0; }
    bool EndPage() override { return ::EndPage(dc_) > 0; }

private:
    HDC dc_;
};

// Draws through draw into a path and fills the path's outlines with the
// text colour, clipped to clip (nullptr: not clipped). False when the path
// could not be had; a path with no figure (spaces) is drawn as nothing.
template <typename Draw>
bool FillTextOutlines(HDC dc, const RECT* clip, Draw&& draw) {
    if (!BeginPath(dc)) return false;
    const int mode = SetBkMode(dc, TRANSPARENT);
    draw();
    if (mode) SetBkMode(dc, mode);
    // The driver fills no path of its own: the flattened figures go down
    // as one polygon set.
    if (!EndPath(dc) || !FlattenPath(dc)) {
        AbortPath(dc);
        return false;
    }
    const int n = GetPath(dc, nullptr, nullptr, 0);
    if (n <= 0) {
        AbortPath(dc);
        return n == 0;
    }
    std::vector<POINT> points(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    const int got = GetPath(dc, points.data(), types.data(), n);
    AbortPath(dc);
    if (got != n) return false;
    // Figures start at each PT_MOVETO; one of fewer than 3 points has no area.
    std::vector<POINT> kept;
    std::vector<INT> counts;
    kept.reserve(points.size());
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && (types[j] & ~PT_CLOSEFIGURE) != PT_MOVETO) ++j;
        if (j - i >= 3) {
            kept.insert(kept.end(), points.begin() + i, points.begin() + j);
            counts.push_back(j - i);
        }
        i = j;
    }
    if (counts.empty()) return true;
    HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
    if (!brush) return false;
    const int saved = SaveDC(dc);
    if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(dc, WINDING);
    const bool ok = PolyPolygon(dc, kept.data(), counts.data(), static_cast<int>(counts.size())) != 0;
    RestoreDC(dc, saved);
    DeleteObject(brush);
    return ok;
}

constexpr DWORD kGlyfTable = 0x66796C67;  // 'glyf', as GetFontData takes a tag
constexpr uint32_t kDtCalcRect = 0x0400;
constexpr uint32_t kDtNoClip = 0x0100;

void AbortJob(HDC dc) {
    AbortDoc(dc);
    DeleteDC(dc);
}

}  // namespace

bool PrinterSurface::DrawsOutlines() {
    return alwaysOutlines_ || GetFontData(dc(), kGlyfTable, 0, nullptr, 0) == GDI_ERROR;
}

int PrinterSurface::DrawTextUnits(const char16_t* units, int n, Rect* rect, uint32_t format) {
    if (!units || !rect || (format & kDtCalcRect) || !DrawsOutlines())
        return GdiSurface::DrawTextUnits(units, n, rect, format);
    const RECT clip{rect->left, rect->top, rect->right, rect->bottom};
    int height = 0;
    FillTextOutlines(dc(), (format & kDtNoClip) ? nullptr : &clip,
                     [&] { height = GdiSurface::DrawTextUnits(units, n, rect, format); });
    return height;
}

bool PrinterSurface::DrawGlyphsAt(const uint16_t* glyphs, const int32_t* x, int n, int y, const Rect& clip) {
    if (!glyphs || !x || n <= 0 || !DrawsOutlines()) return GdiSurface::DrawGlyphsAt(glyphs, x, n, y, clip);
    const RECT r{clip.left, clip.top, clip.right, clip.bottom};
    bool drawn = false;
    const bool filled =
        FillTextOutlines(dc(), &r, [&] { drawn = GdiSurface::DrawGlyphsAt(glyphs, x, n, y, clip); });
    return drawn && filled;
}

bool ReleasePrintSession(PrintSession* session) {
    if (!session) return false;
    FreeIfSet(&session->devMode);
    FreeIfSet(&session->devNames);
    if (!session->openJob) return false;
    AbortJob(session->openJob);
    session->openJob = nullptr;
    return true;
}

HDC PrinterSetup(const PrintRequest& request, const char16_t* documentName, PrintMargins* margins) {
    const PrintSettingsAccess& settings = request.settings;
    PageSetupFunction pageSetup = request.pageSetup ? request.pageSetup : PageSetupDlgW;
    DialogErrorFunction dialogError = request.dialogError ? request.dialogError : CommDlgExtendedError;
    PAGESETUPDLGW psd;
    std::memset(&psd, 0, sizeof psd);
    psd.lStructSize = sizeof psd;
    psd.hwndOwner = request.owner;
    psd.hInstance = request.instance;
    // No warning box of the dialog's own: a failure is told once, below.
    psd.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES | PSD_NOWARNING;
    int32_t stored[4];
    for (int i = 0; i < 4; ++i)
        stored[i] = settings.readInt ? settings.readInt(kMarginNames[i], kDefaultPrintMarginValue)
                                     : kDefaultPrintMarginValue;
    const PrintMargins offeredMargins =
        BoundPrintMargins(PrintMargins{stored[0], stored[1], stored[2], stored[3]},
                          request.session ? request.session->paper : PaperSize{});
    psd.rtMargin = RECT{offeredMargins.left, offeredMargins.top, offeredMargins.right, offeredMargins.bottom};

    // The dialog owns what it is given and hands back what it keeps, so it
    // gets copies of the run's blocks, never the blocks themselves.
    StoredPrinter(settings, request.printerExists ? request.printerExists : PrinterThere, &psd.hDevMode,
                  &psd.hDevNames);
    if (!psd.hDevMode && request.session) {
        psd.hDevMode = CopyOfBlock(request.session->devMode);
        psd.hDevNames = psd.hDevMode ? CopyOfBlock(request.session->devNames) : nullptr;
    }
    const bool offered = psd.hDevMode != nullptr;
    BOOL ok = pageSetup(&psd);
    DWORD error = ok ? 0 : dialogError();
    if (!ok && error != 0 && offered) {
        // A printer removed or renamed since: once more without its blocks.
        FreeIfSet(&psd.hDevMode);
        FreeIfSet(&psd.hDevNames);
        if (request.session) {
            FreeIfSet(&request.session->devMode);
            FreeIfSet(&request.session->devNames);
        }
        ok = pageSetup(&psd);
        error = ok ? 0 : dialogError();
    }
    if (!ok) {
        FreeIfSet(&psd.hDevMode);
        FreeIfSet(&psd.hDevNames);
        // Error 0 is the user's Cancel: nothing to say.
        if (error != 0) {
            const char16_t* text = CommDlgErrorText(error);
            Tell(request.owner, text ? text : u"Unknown Error", kPrintErrorCaption);
        }
        return nullptr;
    }

    const std::u16string device = DeviceNameOf(psd.hDevNames);
    if (psd.hDevMode) StoreBlock(settings, kDevModeName, psd.hDevMode);
    if (psd.hDevMode && !device.empty()) StoreBlock(settings, kDevNamesName, psd.hDevNames);
    if (request.session) {
        // The dialog may hand back the very blocks it was given.
        if (request.session->devMode != psd.hDevMode) FreeIfSet(&request.session->devMode);
        if (request.session->devNames != psd.hDevNames) FreeIfSet(&request.session->devNames);
        request.session->devMode = psd.hDevMode;
        request.session->devNames = psd.hDevNames;
        request.session->paper = PaperSize{psd.ptPaperSize.x, psd.ptPaperSize.y};
    }

    HDC dc = nullptr;
    const SIZE_T size = psd.hDevMode ? GlobalSize(psd.hDevMode) : 0;
    const auto* dm = static_cast<const uint8_t*>(size ? GlobalLock(psd.hDevMode) : nullptr);
    const std::u16string name = device.empty() && dm ? DevModeDeviceName(dm, size) : device;
    if (!name.empty())
        dc = CreateDCW(nullptr, W(name.c_str()), nullptr, reinterpret_cast<const DEVMODEW*>(dm));
    if (dm) GlobalUnlock(psd.hDevMode);
    if (!request.session) {
        FreeIfSet(&psd.hDevMode);
        FreeIfSet(&psd.hDevNames);
    }
    if (!dc) {
        Tell(request.owner, u"Printer Initialitazion failed!", u"Error");
        return nullptr;
    }

    DOCINFOW doc;
    std::memset(&doc, 0, sizeof doc);
    doc.cbSize = sizeof doc;
    doc.lpszDocName = W(documentName);
    SetLastError(0);
    if (StartDocW(dc, &doc) <= 0) {
        // Cancelled where the spooler asked for a file name: the user's answer.
        const DWORD why = GetLastError();
        DeleteDC(dc);
        if (why != ERROR_CANCELLED && why != ERROR_PRINT_CANCELLED)
            Tell(request.owner, kStartDocText, kPrintErrorCaption);
        return nullptr;
    }
    if (StartPage(dc) <= 0) {
        AbortJob(dc);
        Tell(request.owner, PrintFailureText(kPrintPageFailed), kPrintErrorCaption);
        return nullptr;
    }
    SetMapMode(dc, MM_TEXT);

    const RECT& m = psd.rtMargin;
    const PrintMargins confirmed = BoundPrintMargins(PrintMargins{m.left, m.top, m.right, m.bottom},
                                                     PaperSize{psd.ptPaperSize.x, psd.ptPaperSize.y});
    if (margins) *margins = confirmed;
    if (settings.writeDword) {
        settings.writeDword(u"PrintTop", static_cast<uint32_t>(confirmed.top));
        settings.writeDword(u"PrintBottom", static_cast<uint32_t>(confirmed.bottom));
        settings.writeDword(u"PrintLeft", static_cast<uint32_t>(confirmed.left));
        settings.writeDword(u"PrintRight", static_cast<uint32_t>(confirmed.right));
    }
    return dc;
}

bool EndPrintJob(HDC dc) {
    const bool ended = EndDoc(dc) > 0;
    if (!ended) AbortDoc(dc);
    DeleteDC(dc);
    return ended;
}

PrintReport PrintPane(const PrintRequest& request) {
    const PrintReport notStarted{kPrintNotStarted, 0};
    if (request.session && request.session->openJob) {
        AbortJob(request.session->openJob);
        request.session->openJob = nullptr;
        Tell(request.owner, kJobLeftOpenText, kPrintErrorCaption);
    }
    if (!request.text) return notStarted;
    PrintMargins margins{};
    HDC dc = PrinterSetup(request, kPrintDocumentName, &margins);
    if (!dc) return notStarted;
    // Cleared only when the job comes back: a fault swallowed inside the
    // driver leaves it set for the next print or the end of the run.
    if (request.session) request.session->openJob = dc;
    const PrinterCaps caps{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                           GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    PrinterSurface surface(dc);
    PrinterPages pages(dc);
    const PrintJobInput input{request.text, request.font, request.mode,
                              caps,         margins,      FooterText(request.siteAddress)};
    const PrintReport report = PrintArticle(&surface, input, pages);
    if (request.session) request.session->openJob = nullptr;
    if (report.result == kPrintDone) {
        if (EndPrintJob(dc)) return report;
        Tell(request.owner, PrintFailureText(kPrintPageFailed), kPrintErrorCaption);
        return PrintReport{kPrintPageFailed, report.pages};
    }
    AbortJob(dc);
    Tell(request.owner, PrintFailureText(report.result), kPrintErrorCaption);
    return report;
}
