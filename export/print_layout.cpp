/*
 * Prints an article as numbered pages on any Surface. PrintArticle turns the printer's resolution
 * and the margins into a page rectangle, lays the text out in a temporary view there, has
 * ReservePrintBands take the band heights out of the view, then runs PrintPages. That loop paints
 * a page of lines, adds the bands with DrawPrintBands and ends the page until no line remains. The
 * view carries the shared state: its top and height must already be reduced when pages are painted
 * and bands drawn, since both work from them. Failures come back as a result code, which
 * PrintFailureText turns into a message.
 */
#include "export/print_layout.h"

#include <algorithm>

#include "view/line_geometry.h"

namespace {

constexpr char16_t kHeaderLegacy[kHeaderLabelUnits] = {0x00E3, 0x0022, 0x00F1, 0x00E1};
// Legacy letters 0xE0 to 0xFA map to 0x5D0 to 0x5EA by adding 0x4F0, so one offset serves the
// whole range.
constexpr char16_t kLegacyLetterFirst = 0xE0;
constexpr char16_t kLegacyLetterLast = 0xFA;
constexpr char16_t kLegacyToUnicode = 0x4F0;
// kDtNoPrefix keeps an ampersand in the site address as text instead of an underline mark;
// vertical centring works only together with kDtSingleLine.
constexpr uint32_t kBandText = kDtNoPrefix | kDtSingleLine | kDtVCenter;

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Multiplies before dividing to keep the fraction: 96 pixels per inch and 333 thousandths give
// 31968 / 1000 = 31. The product of two 32-bit values fits in 64 bits.
int64_t Scaled(int32_t pixelsPerInch, int32_t thousandths) {
    return int64_t(pixelsPerInch) * thousandths / 1000;
}

// A failed metrics call counts as height 0, so the band collapses and printing goes on.
int32_t MetricsHeight(Surface* dc) {
    TextMetrics tm{};
    return dc->GetMetrics(&tm) ? tm.tmHeight : 0;
}

}  // namespace

PageGeometry ComputePageGeometry(const PrinterCaps& caps, const PrintMargins& margins) {
    const int64_t left = Scaled(caps.logPixelsX, margins.left);
    const int64_t top = Scaled(caps.logPixelsY, margins.top);
    // At 600 pixels per inch, 4800 pixels across and margins of 1000, left is 600 and width 4800 -
    // 600 - 600 = 3600. Margins that meet or cross give zero or a negative width, which
    // PrintArticle rejects.
    const int64_t width = int64_t(caps.horzRes) - Scaled(caps.logPixelsX, margins.right) - left;
    const int64_t height = int64_t(caps.vertRes) - Scaled(caps.logPixelsY, margins.bottom) - top;
    return PageGeometry{Clamp32(left), Clamp32(top), Clamp32(width), Clamp32(height)};
}

PrintBands ReservePrintBands(TextView* view) {
    PrintBands bands{0, 0};
    if (!view || !view->dc) return bands;
    FontHandle previous = SelectStyle(view, kFooterStyle);
    bands.headerHeight = MetricsHeight(view->dc);
    SelectStyle(view, kHeaderStyle);
    bands.footerHeight = MetricsHeight(view->dc);
    // Each band is set off from the text by one gap. From top 300, height 3000 and bands of 40,
    // the text area becomes top 345, height 2910. The width stays as the layout used it. A second
    // call would shrink the area again.
    view->top += bands.headerHeight + kBandGap;
    view->height -= bands.headerHeight + bands.footerHeight + 2 * kBandGap;
    if (previous) view->dc->SelectFontHandle(previous);
    return bands;
}

void HeaderLabel(int32_t displayBase, char16_t out[kHeaderLabelUnits]) {
    for (int i = 0; i < kHeaderLabelUnits; ++i) {
        char16_t u = kHeaderLegacy[i];
        // The quote mark 0x22 lies below the letter range and stays as it is in both modes; 0xE3
        // becomes 0x5D3 in Unicode mode.
        if (IsUnicodeMode(displayBase) && u >= kLegacyLetterFirst && u <= kLegacyLetterLast)
            u = static_cast<char16_t>(u + kLegacyToUnicode);
        out[i] = u;
    }
}

std::u16string FooterText(const char16_t* siteAddress) {
    // A null address counts as empty, because a u16string cannot be built from a null pointer.
    std::u16string text = siteAddress ? siteAddress : u"";
    return text + u" -- Kelvaros";
}

std::u16string PageNumberText(int page) {
    std::u16string text = u" Page ";
    const std::string digits = std::to_string(page);
    // The digits are plain ASCII, so widening each char to a 16-bit unit is enough.
    text.append(digits.begin(), digits.end());
    return text;
}

void DrawPrintBands(TextView* view, const PrintBands& bands, int page, const std::u16string& footerText) {
    if (!view || !view->dc) return;
    Surface* dc = view->dc;
    // Only this first return value is the caller's font. The later SelectStyle call would hand
    // back the footer font, so its result is dropped.
    FontHandle previous = SelectStyle(view, kFooterStyle);
    char16_t label[kHeaderLabelUnits];
    HeaderLabel(view->font.displayBase, label);
    dc->SetBackMode(kBkTransparent);

    const int32_t left = view->left;
    const int32_t right = left + view->width;
    // Undoes the arithmetic of ReservePrintBands: with top 345, height 2910 and bands of 40, the
    // footer runs from 3260 to 3300, the bottom of the unreduced page.
    const int32_t footerTop = view->top + view->height + kBandGap;
    Rect footer{left, footerTop, right, footerTop + bands.footerHeight};
    dc->DrawTextUnits(footerText.data(), static_cast<int>(footerText.size()), &footer, kBandText);
    const std::u16string number = PageNumberText(page);
    // DrawTextUnits takes the rectangle by pointer and may change it, so it is set afresh for the
    // page number.
    footer = Rect{left, footerTop, right, footerTop + bands.footerHeight};
    dc->DrawTextUnits(number.data(), static_cast<int>(number.size()), &footer, kBandText | kDtRight);

    // One unit per call, left to right as stored: drawn as one run the
    // platform's bidirectional layout would turn the Hebrew around.
    SelectStyle(view, kHeaderStyle);
    int32_t widths[kHeaderLabelUnits];
    int32_t total = 0;
    for (int i = 0; i < kHeaderLabelUnits; ++i) {
        Size size{0, 0};
        // A unit that cannot be measured, or measures negative, gets width 0 and leaves the other
        // cells' positions intact.
        widths[i] = dc->MeasureExtent(&label[i], 1, &size) ? std::max(0, size.cx) : 0;
        total += widths[i];
    }
    const int32_t headerBottom = view->top - kBandGap;
    // Starting at right - total makes the last cell end at the right edge: widths 10, 4, 9, 10 and
    // right 500 start the cells at 467, 477, 481 and 490.
    int32_t x = right - total;
    for (int i = 0; i < kHeaderLabelUnits; ++i) {
        Rect cell{x, headerBottom - bands.headerHeight, x + widths[i], headerBottom};
        dc->DrawTextUnits(&label[i], 1, &cell, kDtCentredRun);
        x += widths[i];
    }
    if (previous) dc->SelectFontHandle(previous);
}

const char16_t* PrintFailureText(int result) {
    switch (result) {
        case kPrintDone:
            return nullptr;
        case kPrintNoMemory:
            return u"There is not enough memory to print the article.";
        case kPrintPageTooSmall:
            return u"A line of the article does not fit on the page. Printing was stopped.";
        case kPrintPageFailed:
            return u"The printer did not take a page. Printing was stopped.";
        case kPrintNotStarted:
            // No message here: PrinterSetup has already told the user about a failure, and a
            // cancel needs none.
            return nullptr;
        default:
            return u"There is no article text to print.";
    }
}

// Expects the first page to be open already, so StartPage is called only between pages. If three
// pages take the whole article, EndPage runs three times and StartPage twice.
PrintReport PrintPages(TextView* view, const PrintBands& bands, const std::u16string& footerText,
                       PageControl& pages) {
    PrintReport report{kPrintDone, 0};
    if (!view || !view->lines) return PrintReport{kPrintNoText, 0};
    int32_t line = 0;
    for (int page = 1;; ++page) {
        const int32_t next = PaintTextViewFrom(view, view->dc, line);
        if (next < 0) {
            pages.EndPage();
            report.result = kPrintNoText;
            break;
        }
        const bool linesRemain = HasLine(view, next);
        if (view->paintedRows == 0 && linesRemain) {
            // Nothing fits on a page: end it rather than leave it open, and
            // let the caller abort instead of dropping the rest unseen.
            pages.EndPage();
            report.result = kPrintPageTooSmall;
            break;
        }
        DrawPrintBands(view, bands, page, footerText);
        if (!pages.EndPage()) {
            report.result = kPrintPageFailed;
            break;
        }
        // Counted only after EndPage succeeded, so a page that failed is not in the total.
        ++report.pages;
        // Tested before StartPage, so no blank page follows the last line.
        if (!linesRemain) break;
        if (!pages.StartPage()) {
            report.result = kPrintPageFailed;
            break;
        }
        line = next;
    }
    return report;
}

PrintReport PrintArticle(Surface* dc, const PrintJobInput& input, PageControl& pages) {
    if (!dc || !input.text) return PrintReport{kPrintNoText, 0};
    const PageGeometry page = ComputePageGeometry(input.caps, input.margins);
    if (page.width <= 0 || page.height <= 0) return PrintReport{kPrintPageTooSmall, 0};
    const Rect rect{page.left, page.top, page.left + page.width, page.top + page.height};
    // A view of its own in the pane's display mode, on the printer's surface.
    FontRecord font = input.font;
    // The display base comes from the pane's mode and overrides the one in the font record; font
    // is a copy, so the input keeps its own.
    font.displayBase = input.mode.displayBase;
    TextView* view = CreateTextView(dc, &rect, font, 0);
    if (!view) return PrintReport{kPrintNoMemory, 0};
    view->reverse = input.mode.reverse;
    // Layout reads the text and never writes it; the view only borrows it.
    const int laid = LayoutText(view, const_cast<uint8_t*>(input.text), false);
    // Starts as the out-of-memory result, which stands if layout reports kLayoutNoMemory; another
    // layout failure becomes kPrintNoText.
    PrintReport report{kPrintNoMemory, 0};
    if (laid == kLayoutDone) {
        const PrintBands bands = ReservePrintBands(view);
        report = PrintPages(view, bands, input.footerText, pages);
    } else if (laid != kLayoutNoMemory) {
        report.result = kPrintNoText;
    }
    // Detach the borrowed article first, so that destroying the view cannot touch the pane's text.
    view->text = nullptr;
    DestroyTextView(view, true);
    return report;
}
