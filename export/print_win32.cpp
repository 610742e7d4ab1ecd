#include "export/print_win32.h"

#include <cstring>
#include <string>

#include "base/alloc.h"
#include "base/message.h"
#include "export/printer_blocks.h"
#include "view/gdi_surface_win32.h"

namespace {

const char16_t* const kMarginNames[4] = {u"PrintLeft", u"PrintTop", u"PrintRight", u"PrintBottom"};
constexpr const char16_t* kDevModeName = u"DevMode";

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

// The stored "DevMode" as a block for the dialog, when its sizes agree;
// a block that does not fit is dropped, not used.
HGLOBAL StoredDevMode(const PrintSettingsAccess& settings) {
    if (!settings.readBytes) return nullptr;
    uint32_t size = 0;
    uint8_t* bytes = settings.readBytes(kDevModeName, &size);
    HGLOBAL block = nullptr;
    if (bytes && DevModeUsable(bytes, size)) block = BlockFrom(bytes, size);
    PlainFree(bytes);
    return block;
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

}  // namespace

void ReleasePrintSession(PrintSession* session) {
    if (session) FreeIfSet(&session->devMode);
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
    psd.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
    int32_t stored[4];
    for (int i = 0; i < 4; ++i)
        stored[i] = settings.readInt ? settings.readInt(kMarginNames[i], kDefaultPrintMarginValue)
                                     : kDefaultPrintMarginValue;
    psd.rtMargin = RECT{stored[0], stored[1], stored[2], stored[3]};

    // The dialog owns what it is given and hands back what it keeps, so it
    // gets a copy of the run's block, never the block itself.
    HGLOBAL offered = StoredDevMode(settings);
    if (!offered && request.session) offered = CopyOfBlock(request.session->devMode);
    psd.hDevMode = offered;
    BOOL ok = pageSetup(&psd);
    DWORD error = ok ? 0 : dialogError();
    if (!ok && error != 0 && offered) {
        // A printer removed or renamed since: once more without its block.
        FreeIfSet(&psd.hDevMode);
        FreeIfSet(&psd.hDevNames);
        if (request.session) FreeIfSet(&request.session->devMode);
        ok = pageSetup(&psd);
        error = ok ? 0 : dialogError();
    }
    if (!ok) {
        FreeIfSet(&psd.hDevMode);
        FreeIfSet(&psd.hDevNames);
        const char16_t* text = CommDlgErrorText(error);
        Tell(request.owner, text ? text : u"Unknown Error", u"Error Printing");
        return nullptr;
    }

    const std::u16string device = DeviceNameOf(psd.hDevNames);
    FreeIfSet(&psd.hDevNames);

    HDC dc = nullptr;
    if (psd.hDevMode) {
        if (request.session) {
            if (request.session->devMode != psd.hDevMode) FreeIfSet(&request.session->devMode);
            request.session->devMode = psd.hDevMode;
        }
        const SIZE_T size = GlobalSize(psd.hDevMode);
        const auto* dm = static_cast<const uint8_t*>(size ? GlobalLock(psd.hDevMode) : nullptr);
        if (dm) {
            if (settings.writeBlock) settings.writeBlock(kDevModeName, dm, static_cast<uint32_t>(size));
            const std::u16string name = device.empty() ? DevModeDeviceName(dm, size) : device;
            if (!name.empty())
                dc = CreateDCW(nullptr, W(name.c_str()), nullptr, reinterpret_cast<const DEVMODEW*>(dm));
            GlobalUnlock(psd.hDevMode);
        }
        if (!request.session) GlobalFree(psd.hDevMode);
    } else if (!device.empty()) {
        dc = CreateDCW(nullptr, W(device.c_str()), nullptr, nullptr);
    }
    if (!dc) {
        Tell(request.owner, u"Printer Initialitazion failed!", u"Error");
        return nullptr;
    }

    DOCINFOW doc;
    std::memset(&doc, 0, sizeof doc);
    doc.cbSize = sizeof doc;
    doc.lpszDocName = W(documentName);
    if (StartDocW(dc, &doc) <= 0) {
        DeleteDC(dc);
        return nullptr;
    }
    if (StartPage(dc) <= 0) {
        AbortDoc(dc);
        DeleteDC(dc);
        Tell(request.owner, PrintFailureText(kPrintPageFailed), u"Error Printing");
        return nullptr;
    }
    SetMapMode(dc, MM_TEXT);

    const PrintMargins confirmed{psd.rtMargin.left, psd.rtMargin.top, psd.rtMargin.right,
                                 psd.rtMargin.bottom};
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
    DeleteDC(dc);
    return ended;
}

PrintReport PrintPane(const PrintRequest& request) {
    const PrintReport notStarted{kPrintNotStarted, 0};
    if (!request.text) return notStarted;
    PrintMargins margins{};
    HDC dc = PrinterSetup(request, kPrintDocumentName, &margins);
    if (!dc) return notStarted;
    const PrinterCaps caps{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                           GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    GdiSurface surface(dc);
    PrinterPages pages(dc);
    const PrintJobInput input{request.text, request.font, request.mode,
                              caps,         margins,      FooterText(request.siteAddress)};
    const PrintReport report = PrintArticle(&surface, input, pages);
    if (report.result == kPrintDone) {
        if (EndPrintJob(dc)) return report;
        Tell(request.owner, PrintFailureText(kPrintPageFailed), u"Error Printing");
        return PrintReport{kPrintPageFailed, report.pages};
    }
    AbortDoc(dc);
    DeleteDC(dc);
    Tell(request.owner, PrintFailureText(report.result), u"Error Printing");
    return report;
}
