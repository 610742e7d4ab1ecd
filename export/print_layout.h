// Printing an article on any Surface: the page geometry from the printer's
// resolution and the margins, the header and footer bands, and the page loop
// over a printer view of its own (the same layout and painting as a pane).
#pragma once
#include <cstdint>
#include <string>

#include "export/display_mode.h"
#include "view/surface.h"
#include "view/text_view.h"

// Margins in thousandths of an inch.
struct PrintMargins {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
constexpr int32_t kDefaultPrintMarginValue = 1000;

// GetDeviceCaps LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES of the printer.
struct PrinterCaps {
    int32_t logPixelsX;
    int32_t logPixelsY;
    int32_t horzRes;
    int32_t vertRes;
};

// Device pixels from the printable area's top-left corner.
struct PageGeometry {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// Integer arithmetic truncating toward zero, in 64 bits so that no stored
// margin can overflow; results are clamped to 32 bits.
PageGeometry ComputePageGeometry(const PrinterCaps& caps, const PrintMargins& margins);

constexpr uint32_t kFooterStyle = kStyleEightPoint;                       // footer text, header band height
constexpr uint32_t kHeaderStyle = kStyleEightPoint | kStyleDisplayOrder;  // header label, footer band height
constexpr int32_t kBandGap = 5;

struct PrintBands {
    int32_t headerHeight;
    int32_t footerHeight;
};

// Reads both band heights and shrinks the view's text area for them; the
// font selected before is put back.
PrintBands ReservePrintBands(TextView* view);

// The four header units in display order (left to right), raised to the
// Unicode letters when displayBase is 1488.
constexpr int kHeaderLabelUnits = 4;
void HeaderLabel(int32_t displayBase, char16_t out[kHeaderLabelUnits]);

// siteAddress + " -- Kelvaros", and " Page %d".
std::u16string FooterText(const char16_t* siteAddress);
std::u16string PageNumberText(int page);

// The footer (left-aligned text, right-aligned page number) below the text
// area and the header label above it, right-aligned, drawn unit by unit
// from its left end so the platform never reorders the Hebrew. The
// background mode is left transparent; the font is put back.
void DrawPrintBands(TextView* view, const PrintBands& bands, int page, const std::u16string& footerText);

// Page control of the running print job (StartPage and EndPage).
class PageControl {
public:
    virtual ~PageControl() = default;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
};

// What became of a print job.
enum PrintResult {
    kPrintDone = 0,
    kPrintNoMemory = 1,      // the printer view or its layout could not be had
    kPrintPageTooSmall = 2,  // a page took no line: the rest would have been lost
    kPrintPageFailed = 3,    // StartPage or EndPage failed
    kPrintNoText = 4,        // nothing to lay out
    kPrintNotStarted = 5,    // no job: the page setup was cancelled or failed
};

struct PrintReport {
    int result;
    int pages;  // pages ended
};

// The message the user gets for a job that did not finish, nullptr for kPrintDone.
const char16_t* PrintFailureText(int result);

// Everything a job needs after the printer is set up.
struct PrintJobInput {
    const uint8_t* text;  // the pane's article, borrowed and left as it was
    FontRecord font;      // the pane's face, size and display base
    DisplayMode mode;     // the pane's display mode
    PrinterCaps caps;
    PrintMargins margins;
    std::u16string footerText;
};

// Prints the article on dc, whose first page is open: a printer view of its
// own on dc, laid out for the page, then page after page with the bands.
// Pages run while lines remain; every page that was opened is ended (except
// after a failed EndPage). A result other than kPrintDone means the job
// must be aborted.
PrintReport PrintArticle(Surface* dc, const PrintJobInput& input, PageControl& pages);

// The page loop alone on a laid-out printer view with its bands reserved.
PrintReport PrintPages(TextView* view, const PrintBands& bands, const std::u16string& footerText,
                       PageControl& pages);
