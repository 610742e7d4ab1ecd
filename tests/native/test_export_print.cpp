// Printing on a FakeSurface: the page geometry, the header and footer bands,
// the page loop over a printer view of its own, and the checks on the
// blocks the page setup dialog and the registry hand over.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.h"
#include "base/resources.h"
#include "export/print_layout.h"
#include "view/line_geometry.h"
#include "export/printer_blocks.h"
#include "paint_test_support.h"
#include "store/article_store.h"

namespace {

using paint_test::ArticleBytes;
using paint_test::Record;

// A4 at 600 dots per inch.
constexpr PrinterCaps kA4At600{600, 600, 4960, 7016};
// Margins are in thousandths of an inch, in the order left, top, right, bottom.
constexpr PrintMargins kInch{1000, 1000, 1000, 1000};
const char16_t* const kSite = u"www.halvenet.example";

// A margin becomes margin * dpi / 1000 pixels, cut toward zero: 333 at 300 dpi is 99.9 and gives
// 99, -333 gives -99. The text area is the paper less both margins, so 4960 - 600 - 600 = 3760.
// With the largest margins the width would be 4960 - 2 * 1288490188, which is below the 32-bit
// range and is held at INT32_MIN.
TEST(ExportPrintGeometry, MarginsBecomeDevicePixels) {
    const struct {
        const char* name;
        PrinterCaps caps;
        PrintMargins margins;
        PageGeometry want;
    } cases[] = {
        {"an inch at 600 dpi", kA4At600, kInch, {600, 600, 3760, 5816}},
        {"half an inch on the left only", kA4At600, {500, 1000, 1000, 1000}, {300, 600, 4060, 5816}},
        {"truncated toward zero", {300, 300, 2479, 3508}, {333, -333, 0, 1}, {99, -99, 2380, 3607}},
        {"none at all", {300, 300, 2479, 3508}, {0, 0, 0, 0}, {0, 0, 2479, 3508}},
        {"wild margins do not overflow",
         kA4At600,
         {INT32_MAX, 0, INT32_MAX, 0},
         {1288490188, 0, INT32_MIN, 7016}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageGeometry g = ComputePageGeometry(c.caps, c.margins);
        EXPECT_EQ(g.left, c.want.left);
        EXPECT_EQ(g.top, c.want.top);
        EXPECT_EQ(g.width, c.want.width);
        EXPECT_EQ(g.height, c.want.height);
    }
}

TEST(ExportPrintBands, HeaderLabelFollowsTheDisplayBase) {
    char16_t label[kHeaderLabelUnits];
    HeaderLabel(1488, label);
    EXPECT_EQ(std::u16string(label, 4), u"\u05D3\"\u05E1\u05D1");
    HeaderLabel(224, label);
    EXPECT_EQ(std::u16string(label, 4), u"\u00E3\"\u00F1\u00E1");
    // The Latin base has no Hebrew letters of its own, so the label falls back to the same
    // one-byte positions as base 224.
    HeaderLabel(97, label);
    EXPECT_EQ(std::u16string(label, 4), u"\u00E3\"\u00F1\u00E1");
    EXPECT_EQ(FooterText(kSite), u"www.halvenet.example -- Kelvaros");
    EXPECT_EQ(PageNumberText(3), u" Page 3");
    EXPECT_EQ(PageNumberText(1234), u" Page 1234");
}

// Records every page: what was drawn on it and where the view stood.
class RecordingPages : public PageControl {
public:
    // What is kept of one page: its text draws, the rows painted, and the line that the next page
    // has to begin with. The last two stay 0 and null unless view is set.
    struct Page {
        std::vector<FakeSurface::Call> draws;
        int paintedRows;
        const LineEntry* next;
    };

    RecordingPages(FakeSurface* dc) : dc_(dc) {}
    TextView* view = nullptr;  // when set, each page notes the view's rows
    // Counted from 1, so the default of 0 never matches and nothing fails.
    int failStartAt = 0;       // the n-th StartPage fails
    int failEndAt = 0;         // the n-th EndPage fails
    int starts = 0;
    int ends = 0;
    std::vector<Page> pages;

    bool StartPage() override {
        ++starts;
        // Drops whatever was drawn between pages, so a page holds just its own calls.
        dc_->ClearCalls();
        return starts != failStartAt;
    }
    bool EndPage() override {
        ++ends;
        // The draws are copied before the calls are cleared below. The page is recorded even when
        // this EndPage is about to report a failure.
        Page page{dc_->CallsOf(FakeSurface::CallKind::DrawText), 0, nullptr};
        if (view) {
            // Pages stop at whole lines: the line after this page's rows.
            page.paintedRows = view->paintedRows;
            // Adds up the rows of the pages so far, since paintedRows covers one page; the total
            // is the row where the next page starts.
            rows_ += view->paintedRows;
            page.next = &view->lines[LineAtRow(view, rows_).line];
        }
        pages.push_back(page);
        dc_->ClearCalls();
        return ends != failEndAt;
    }

private:
    FakeSurface* dc_;
    int32_t rows_ = 0;
};

class ExportPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Font heights in points are turned into pixels with this value, so it has to agree with
        // the 600 dpi of the printer caps.
        dc.logPixelsY = 600;
        // Metrics that grow with the font, as a printer's do.
        dc.metricsFn = [](const FontSpec* fontSpec) {
            // A font asks for its character height as a negative number. A height of -67 gives h =
            // 67 and a line of 67 + 13 = 80 pixels.
            const int32_t h = fontSpec ? -fontSpec->height : 16;
            return TextMetrics{h + h / 5, h, h / 5, 0, 0, h / 2, h};
        };
        dc.widthFn = [](const FontSpec* fontSpec, char16_t unit) {
            const int32_t h = fontSpec ? -fontSpec->height : 16;
            // Widths differ from unit to unit, so a layout that took one fixed width for all of
            // them would show up.
            return h / 2 + unit % 7;
        };
    }
    void TearDown() override {
        if (view) {
            // The text belongs to the test, as a vector or an article it frees itself, so the view
            // is parted from it before being destroyed.
            view->text = nullptr;
            DestroyTextView(view, true);
        }
        // Undoes the folder that LoadLongestCommentary sets, which would otherwise stay in force
        // for later tests.
        UseDefaultResources();
    }

    // Prints in the font's own display base without Reverse; a test that needs another mode
    // changes the returned input.
    PrintJobInput Input(const uint8_t* text, PrinterCaps caps = kA4At600,
                        PrintMargins margins = kInch) const {
        return PrintJobInput{text, font, {font.displayBase, false}, caps, margins, FooterText(kSite)};
    }

    // A printer view laid out for the page, as PrintArticle makes it.
    PrintBands PrinterView(uint8_t* text, PrinterCaps caps = kA4At600) {
        // The order matters: the geometry gives the rectangle, the view is made for it, the text
        // is laid out to its width, and then the bands take their share of the height. The width
        // stays as it was, so the line breaks hold.
        const PageGeometry g = ComputePageGeometry(caps, kInch);
        const Rect r{g.left, g.top, g.left + g.width, g.top + g.height};
        view = CreateTextView(&dc, &r, font, 0);
        EXPECT_EQ(LayoutText(view, text, false), kLayoutDone);
        return ReservePrintBands(view);
    }

    static uint8_t* LoadLongestCommentary() {
        // Looks for the file before switching folders, so a machine without the corpus gets null
        // and the test is skipped. An article that was loaded has to be released with PlainFree.
        std::FILE* f = std::fopen(KELVAR_CORPUS_DIR "/1608.bin", "rb");
        if (!f) return nullptr;
        std::fclose(f);
        UseResourceFolder(KELVAR_CORPUS_DIR);
        return LoadArticle(608, nullptr);
    }

    FakeSurface dc;
    FontRecord font{u"Print Face", 12, kDisplayBaseUnicode};
    TextView* view = nullptr;
};

TEST_F(ExportPrintTest, BandsTakeTheirHeightsOffTheTextArea) {
    std::vector<uint8_t> text = ArticleBytes({{0x11, 0, {0x61}}});
    FontHandle before = dc.CurrentFont();
    const PrintBands bands = PrinterView(text.data());
    // 8 points at 600 dpi: a 67-pixel character height, 80 with leading.
    EXPECT_EQ(bands.headerHeight, 80);
    EXPECT_EQ(bands.footerHeight, 80);
    // The inch of margin, the header band and a gap of 5 pixels: 685. The text area loses both
    // bands and a gap at each, leaving 5646.
    EXPECT_EQ(view->top, 600 + 80 + 5);
    EXPECT_EQ(view->height, 5816 - 80 - 80 - 10);
    EXPECT_EQ(view->left, 600);
    EXPECT_EQ(view->width, 3760);
    // Measuring the bands selects another font on the surface for a while; the former one has to
    // be back afterwards.
    EXPECT_EQ(dc.CurrentFont(), before);
}

TEST_F(ExportPrintTest, LongCommentaryPrintsEveryLineOncePageAfterPage) {
    uint8_t* text = LoadLongestCommentary();
    if (!text) GTEST_SKIP() << "no packed corpus in " KELVAR_CORPUS_DIR;
    const PrintBands bands = PrinterView(text);
    RecordingPages pages(&dc);
    pages.view = view;
    const PrintReport report = PrintPages(view, bands, FooterText(kSite), pages);
    EXPECT_EQ(report.result, kPrintDone);
    // The footer check below looks at page 3, so fewer pages must stop the test here.
    ASSERT_GE(report.pages, 3);
    EXPECT_EQ(report.pages, static_cast<int>(pages.pages.size()));
    // The first page is already open when the loop begins, so StartPage is called just for the
    // pages after it.
    EXPECT_EQ(pages.starts, report.pages - 1);

    // Each page starts where the last one stopped, holds whole lines, and
    // stops only where the next line would not fit.
    int rows = 0;
    const LineEntry* expected = view->lines;
    for (size_t p = 0; p < pages.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const auto& page = pages.pages[p];
        EXPECT_GT(page.paintedRows, 0);
        rows += page.paintedRows;
        int32_t used = 0;
        // A line with flag 0x80 has an empty row after it and takes twice its height.
        for (const LineEntry* l = expected; l != page.next; ++l)
            used += l->height * ((l->flags & 0x80) ? 2 : 1);
        // The page starts at its top with the line the last one stopped at.
        ASSERT_FALSE(page.draws.empty());
        // The first draw of a page is a text line at the top of the area; the header above it is
        // drawn later.
        EXPECT_EQ(page.draws.front().rect.top, view->top);
        if (p + 1 < pages.pages.size()) {
            // The space left over must be smaller than the next line, otherwise the page stopped
            // too early.
            EXPECT_LT(view->height - used, static_cast<int32_t>(page.next->height));
        } else {
            // The line list ends in an entry with flags 0, and the last page has to arrive exactly
            // there.
            EXPECT_EQ(page.next->flags, 0) << "the last page reaches the end";
        }
        expected = page.next;
    }
    // Together with the page-to-page check above, this rules out rows that are lost or printed
    // twice.
    EXPECT_EQ(rows, view->rowCount);

    // Page 3's footer: the site text on the left and " Page 3" on the
    // right, in the band 5 pixels below the text area.
    const auto& third = pages.pages[2].draws;
    // With this geometry the band runs from 685 + 5646 + 5 = 6336 to 6416, which is the bottom
    // edge of the area inside the margins.
    const Rect band{view->left, view->top + view->height + 5, view->left + view->width,
                    view->top + view->height + 5 + bands.footerHeight};
    int footers = 0;
    for (const auto& call : third) {
        // The top edge tells footer draws from text and header. Both footer texts get the same
        // rectangle, and the format alone puts one on the left and the other on the right.
        if (call.rect.top != band.top) continue;
        ++footers;
        EXPECT_EQ(call.rect.left, band.left);
        EXPECT_EQ(call.rect.right, band.right);
        EXPECT_EQ(call.rect.bottom, band.bottom);
        if (call.format == 0x826) {
            EXPECT_EQ(call.units, u" Page 3");
        } else if (call.format == 0x824) {
            EXPECT_EQ(call.units, u"www.halvenet.example -- Kelvaros");
        }
        EXPECT_TRUE(call.format == 0x824 || call.format == 0x826) << call.format;
    }
    EXPECT_EQ(footers, 2);
    PlainFree(text);
}

TEST_F(ExportPrintTest, HeaderIsDrawnUnitByUnitEndingAtTheRightEdge) {
    std::vector<uint8_t> text = ArticleBytes({{0x11, 0, {0x61}}});
    const PrintBands bands = PrinterView(text.data());
    RecordingPages pages(&dc);
    ASSERT_EQ(PrintPages(view, bands, FooterText(kSite), pages).result, kPrintDone);
    ASSERT_EQ(pages.pages.size(), 1u);
    std::vector<FakeSurface::Call> header;
    // Header draws are known by their bottom edge, 5 pixels above the text area.
    for (const auto& call : pages.pages[0].draws)
        if (call.rect.bottom == view->top - 5) header.push_back(call);
    ASSERT_EQ(header.size(), 4u);
    const std::u16string label = u"\u05D3\"\u05E1\u05D1";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(header[i].units, label.substr(i, 1));
        EXPECT_EQ(header[i].format, 0x825u);
        EXPECT_EQ(header[i].rect.top, view->top - 5 - bands.headerHeight);
        if (i) {
            // Each unit's cell begins where the one before it ended, so the label has neither gaps
            // nor overlaps, and the last cell closes at the right margin.
            EXPECT_EQ(header[i].rect.left, header[i - 1].rect.right);
        }
        const FontSpec* fontSpec = dc.SpecOf(header[i].font);
        ASSERT_NE(fontSpec, nullptr);
        // Eight points at 600 dpi is 66.7 pixels, rounded to 67; the minus sign asks for character
        // height without leading.
        EXPECT_EQ(fontSpec->height, -67);
        EXPECT_EQ(fontSpec->weight, 400);
    }
    EXPECT_EQ(header[3].rect.right, view->left + view->width);
    EXPECT_EQ(dc.backMode(), kBkTransparent);
}

TEST_F(ExportPrintTest, PrintArticleLeavesTheSurfaceAndTextAsItFoundThem) {
    const std::vector<uint8_t> original = ArticleBytes({{0x11, 0, {0x61, 0x20, 0x62}}, {0x07, 40, {}}});
    // Kept as a copy to compare with, since the job works on the bytes of the other vector
    // directly.
    std::vector<uint8_t> text = original;
    FontHandle before = dc.CurrentFont();
    RecordingPages pages(&dc);
    const PrintReport report = PrintArticle(&dc, Input(text.data()), pages);
    EXPECT_EQ(report.result, kPrintDone);
    EXPECT_EQ(report.pages, 1);
    EXPECT_EQ(text, original);
    EXPECT_EQ(dc.CurrentFont(), before);
    // The fonts made for the job must be gone when it returns, and the caller's font must be
    // selected again.
    EXPECT_EQ(dc.LiveFonts(), 0);
    EXPECT_TRUE(dc.misuse.empty());
}

TEST_F(ExportPrintTest, PrinterViewDrawsInThePanesDisplayMode) {
    std::vector<uint8_t> text = ArticleBytes({{0x11, 0, {0x61, 0x62}}});
    font.displayBase = kDisplayBaseLegacy;
    PrintJobInput input = Input(text.data());
    // Set apart from the font's base, because Input fills in a mode without Reverse. The stored
    // pair alef bet then comes out as bet alef.
    input.mode = DisplayMode{kDisplayBaseLegacy, true};
    RecordingPages pages(&dc);
    ASSERT_EQ(PrintArticle(&dc, input, pages).result, kPrintDone);
    ASSERT_EQ(pages.pages.size(), 1u);
    std::vector<std::u16string> drawn;
    for (const auto& call : pages.pages[0].draws) drawn.push_back(call.units);
    // The line as one legacy run, mirrored by the Reverse step; the label in
    // its one-byte positions.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"\u00E1\u00E0"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"\u00E3"), drawn.end());
}

TEST_F(ExportPrintTest, JobsThatCannotFinishSayWhy) {
    const std::vector<uint8_t> text = ArticleBytes({{0x11, 0, {0x61}}, {0x11, 0, {0x62}}});
    // A page that takes no line: its text area is lower than one line.
    const PrinterCaps squat{600, 600, 4960, 1200 + 80 + 80 + 10 + 50};
    {
        RecordingPages pages(&dc);
        const PrintReport r = PrintArticle(&dc, Input(text.data(), squat), pages);
        EXPECT_EQ(r.result, kPrintPageTooSmall);
        EXPECT_EQ(r.pages, 0);
        EXPECT_EQ(pages.ends, 1) << "the open page is ended";
        EXPECT_EQ(pages.starts, 0);
    }
    {
        // Margins that leave no width at all.
        RecordingPages pages(&dc);
        // Each side margin is 4200 * 600 / 1000 = 2520 pixels; two of them exceed the paper's 4960
        // and the width becomes -80.
        EXPECT_EQ(PrintArticle(&dc, Input(text.data(), kA4At600, {4200, 1000, 4200, 1000}), pages).result,
                  kPrintPageTooSmall);
    }
    // Room for exactly one line per page, and the second StartPage or the
    // first EndPage refused by the printer.
    const PrinterCaps oneLine{600, 600, 4960, 1200 + 80 + 80 + 10 + 120};
    {
        RecordingPages pages(&dc);
        // Shows that this paper really needs two pages, which the two failures below rely on.
        ASSERT_EQ(PrintArticle(&dc, Input(text.data(), oneLine), pages).pages, 2);
    }
    {
        RecordingPages pages(&dc);
        pages.failStartAt = 1;
        const PrintReport r = PrintArticle(&dc, Input(text.data(), oneLine), pages);
        EXPECT_EQ(r.result, kPrintPageFailed);
        // The first page was ended properly before the next one was refused, so it counts.
        EXPECT_EQ(r.pages, 1);
    }
    {
        RecordingPages pages(&dc);
        pages.failEndAt = 1;
        const PrintReport r = PrintArticle(&dc, Input(text.data(), oneLine), pages);
        EXPECT_EQ(r.result, kPrintPageFailed);
        // A page whose end is refused does not count, and no further page is started after it.
        EXPECT_EQ(r.pages, 0);
        EXPECT_EQ(pages.starts, 0);
    }
    {
        RecordingPages pages(&dc);
        EXPECT_EQ(PrintArticle(&dc, Input(nullptr), pages).result, kPrintNoText);
        // A record without any codes counts as no text, the same as a null pointer.
        std::vector<uint8_t> empty = ArticleBytes({{0x11, 0, {}}});
        EXPECT_EQ(PrintArticle(&dc, Input(empty.data()), pages).result, kPrintNoText);
    }
    {
        RecordingPages pages(&dc);
        SetAllocFailAfter(1);
        EXPECT_EQ(PrintArticle(&dc, Input(text.data()), pages).result, kPrintNoMemory);
        SetAllocFailAfter(0);
    }
    // Each failure has a message for the user, and a finished job has none.
    for (int r : {kPrintNoMemory, kPrintPageTooSmall, kPrintPageFailed, kPrintNoText})
        EXPECT_NE(PrintFailureText(r), nullptr);
    EXPECT_EQ(PrintFailureText(kPrintDone), nullptr);
    // Checked after all the failing jobs, so a font left behind on one of those ways out would be
    // seen here.
    EXPECT_EQ(dc.LiveFonts(), 0);
}

// A record with flag 0x07 and width 0 is different from an empty text record: the job runs and
// gives a page with two footer texts and four header units.
TEST_F(ExportPrintTest, AnArticleWithoutLinesStillGetsItsBands) {
    std::vector<uint8_t> text = ArticleBytes({{0x07, 0, {}}});
    RecordingPages pages(&dc);
    const PrintReport r = PrintArticle(&dc, Input(text.data()), pages);
    EXPECT_EQ(r.result, kPrintDone);
    EXPECT_EQ(r.pages, 1);
    ASSERT_EQ(pages.pages.size(), 1u);
    EXPECT_EQ(pages.pages[0].draws.size(), 2u + 4u);
}

// --- the blocks of the page setup dialog and the registry ---

std::vector<uint8_t> DevMode(const std::u16string& name, uint16_t dmSize, uint16_t extra, size_t size) {
    // Builds a block with just the fields the checks read: the device name at the front and two
    // 16-bit sizes, dmSize at byte 68 and the driver's extra bytes at 70, low byte first. The rest
    // is 0.
    std::vector<uint8_t> b(size, 0);
    for (size_t i = 0; i < name.size() && 2 * i + 1 < size; ++i) {
        b[2 * i] = static_cast<uint8_t>(name[i]);
        b[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    // A shorter block has no room for the size fields, so they are left out instead of written
    // past its end.
    if (size >= 72) {
        b[68] = static_cast<uint8_t>(dmSize);
        b[69] = static_cast<uint8_t>(dmSize >> 8);
        b[70] = static_cast<uint8_t>(extra);
        b[71] = static_cast<uint8_t>(extra >> 8);
    }
    return b;
}

// The two sizes together must fit the block: 220 + 8 = 228 passes with 228 bytes and fails with
// 227. Extra bytes at the end do no harm. The name field has 32 units, so 31 and a terminator is
// the longest name accepted.
TEST(ExportPrinterBlocks, StoredDevModeIsUsedOnlyWhenItsSizesAgree) {
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        bool usable;
    } cases[] = {
        {"as the dialog returned it", DevMode(u"PDF", 220, 8, 228), true},
        {"larger than it says", DevMode(u"PDF", 220, 8, 300), true},
        {"the smallest", DevMode(u"PDF", 76, 0, 76), true},
        {"driver tail cut off", DevMode(u"PDF", 220, 8, 227), false},
        {"dmSize beyond the value", DevMode(u"PDF", 400, 0, 228), false},
        {"dmSize too small for its fields", DevMode(u"PDF", 60, 0, 228), false},
        {"device name not terminated", DevMode(std::u16string(32, u'P'), 220, 0, 228), false},
        {"name of 31 units", DevMode(std::u16string(31, u'P'), 220, 0, 228), true},
        {"shorter than the header", DevMode(u"PDF", 220, 0, 70), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DevModeUsable(c.block.data(), c.block.size()), c.usable);
    }
    const std::vector<uint8_t> good = DevMode(u"PDF", 220, 8, 228);
    EXPECT_EQ(DevModeDeviceName(good.data(), good.size()), u"PDF");
    // The sizes inside still say 228, so a block given as 100 bytes is refused and yields an empty
    // name.
    EXPECT_EQ(DevModeDeviceName(good.data(), 100), u"");
    EXPECT_FALSE(DevModeUsable(nullptr, 228));
}

// Four 16-bit words come first, then the strings. Offsets count units from the start of the block:
// the words take 4 and "wineps.drv" with its terminator 11, so the device name is at 15. A cut
// removes bytes from the end.
std::vector<uint8_t> DevNames(uint16_t deviceOffset, const std::u16string& strings, size_t cut = 0) {
    std::vector<uint8_t> b = {
        4, 0, static_cast<uint8_t>(deviceOffset), static_cast<uint8_t>(deviceOffset >> 8), 0, 0, 0, 0};
    for (char16_t u : strings) {
        b.push_back(static_cast<uint8_t>(u));
        b.push_back(static_cast<uint8_t>(u >> 8));
    }
    if (cut) b.resize(b.size() - cut);
    return b;
}

TEST(ExportPrinterBlocks, DeviceNameComesWholeFromDevNames) {
    const std::u16string driver(u"wineps.drv\0", 11);
    // Longer than the 31 units a DEVMODE name can hold, which shows that DEVNAMES gives the name
    // uncut.
    const std::u16string longName = u"Printer With A Name Longer Than Thirty-One";
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        bool found;
        std::u16string device;
    } cases[] = {
        {"the PDF queue", DevNames(15, driver + std::u16string(u"PDF\0CUPS:PDF\0", 13)), true, u"PDF"},
        {"a long name", DevNames(15, driver + longName + std::u16string(1, 0)), true, longName},
        {"offset past the end", DevNames(200, driver + std::u16string(u"PDF\0", 4)), false, u""},
        {"offset inside the words", DevNames(2, driver), false, u""},
        {"not terminated", DevNames(15, driver + u"PDF"), false, u""},
        {"cut in the middle of a unit", DevNames(15, driver + std::u16string(u"PD\0", 3), 1), false, u""},
        {"empty name", DevNames(15, driver + std::u16string(1, 0)), false, u""},
        {"no words", {4, 0, 5}, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value no case expects, so a name that was reported found but not written
        // fails the comparison.
        std::u16string name = u"untouched";
        EXPECT_EQ(DevNamesDeviceName(c.block.data(), c.block.size(), &name), c.found);
        if (c.found) {
            EXPECT_EQ(name, c.device);
        }
    }
}

TEST(ExportPrinterBlocks, DevNamesAreMadeAndMatchedToTheirDevMode) {
    const std::u16string longName = u"Kelvar-Test-PDF-Printer-With-A-Long-Name";
    const std::vector<uint8_t> made = MakeDevNames(u"winspool", longName, u"CUPS:x");
    std::u16string device;
    ASSERT_TRUE(DevNamesDeviceName(made.data(), made.size(), &device));
    EXPECT_EQ(device, longName);
    // Four words, "winspool" and "CUPS:x" with their terminators as 9 and 7 units, and the 40-unit
    // name with its own: 61 units, 122 bytes.
    EXPECT_EQ(made.size(), 2u * (4 + 9 + longName.size() + 1 + 7));
    EXPECT_EQ(made[0], 4);  // the driver right after the words

    // Imitates what a DEVMODE keeps of a long name, its first 31 units. Matching has to allow for
    // that cut but not for a mere shared beginning, so PDF2 must not match PDF.
    const std::vector<uint8_t> mode = DevMode(longName.substr(0, 31), 220, 8, 228);
    const std::vector<uint8_t> other = DevMode(u"PDF", 220, 8, 228);
    const std::u16string driver(u"wineps.drv\0", 11);
    const struct {
        const char* name;
        std::vector<uint8_t> names;
        std::vector<uint8_t> mode;
        bool match;
    } cases[] = {
        {"the long name DEVMODE cuts", made, mode, true},
        {"another printer", made, other, false},
        {"the same short name", MakeDevNames(u"winspool", u"PDF", u""), other, true},
        {"a name DEVMODE would not cut", MakeDevNames(u"winspool", u"PDF2", u""), other, false},
        {"output not terminated", DevNames(15, driver + std::u16string(u"PDF\0CUPS", 8)), other, false},
        {"unusable DEVMODE", made, DevMode(u"PDF", 220, 8, 100), false},
        {"nothing stored", {}, other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DevNamesMatchDevMode(c.names.data(), c.names.size(), c.mode.data(), c.mode.size()),
                  c.match);
    }
    // Offsets are 16-bit, so strings that reach past 65535 units cannot be described and the
    // result is empty.
    EXPECT_TRUE(MakeDevNames(u"", std::u16string(70000, u'P'), u"").empty());
}

// Half of A4 is 4131 across and 5846 down. A margin that is negative or above its half becomes
// 1000, and each side is judged alone, so good values next to a bad one stay. Zero is allowed.
TEST(ExportPrinterBlocks, MarginsAreBoundedByHalfThePaper) {
    constexpr PaperSize kA4{8263, 11692};
    const struct {
        const char* name;
        PrintMargins margins;
        PaperSize paper;
        PrintMargins want;
    } cases[] = {
        {"kept", {250, 500, 750, 1250}, kA4, {250, 500, 750, 1250}},
        {"none at all", {0, 0, 0, 0}, kA4, {0, 0, 0, 0}},
        {"half the paper exactly", {4131, 5846, 4131, 5846}, kA4, {4131, 5846, 4131, 5846}},
        {"just over half", {4132, 5847, 0, 0}, kA4, {1000, 1000, 0, 0}},
        {"negative", {-1, -1000, 0, INT32_MIN}, kA4, {1000, 1000, 0, 1000}},
        {"the largest values", {INT32_MAX, 100000, INT32_MAX, 100000}, kA4, {1000, 1000, 1000, 1000}},
        {"across by the width, up by the height", {5000, 5000, 5000, 5000}, kA4, {1000, 5000, 1000, 5000}},
        {"paper not known: the smallest common one",
         {4131, 5500, 4132, 5501},
         {0, 0},
         {4131, 5500, 1000, 1000}},
        {"hostile paper", {100, 100, 100, 100}, {-5, INT32_MIN}, {100, 100, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintMargins got = BoundPrintMargins(c.margins, c.paper);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
    }
}

TEST(ExportPrinterBlocks, CommDlgErrorsHaveTheirMessages) {
    EXPECT_EQ(std::u16string(CommDlgErrorText(0x0001)), u"Struct Size");
    EXPECT_EQ(std::u16string(CommDlgErrorText(0x000C)), u"RegisterWindowMessage Fail");
    EXPECT_EQ(std::u16string(CommDlgErrorText(0x1008)), u"No Default Printer");
    EXPECT_EQ(std::u16string(CommDlgErrorText(0x100A)), u"Create Information Context  Failure");
    // The highest 16-bit code has a message too, so the scan below has to run up to it.
    EXPECT_EQ(std::u16string(CommDlgErrorText(0xFFFF)), u"Dialog Failure");
    int known = 0;
    // Goes through the whole 16-bit range and one code beyond, so a message given to an unlisted
    // code changes the count.
    for (uint32_t code = 0; code <= 0x10000; ++code)
        if (CommDlgErrorText(code)) ++known;
    EXPECT_EQ(known, 25);
    // Code 0 means that no error occurred, as when the user cancels the dialog, so there is
    // nothing to show.
    EXPECT_EQ(CommDlgErrorText(0), nullptr);
    EXPECT_EQ(CommDlgErrorText(0x100D), nullptr);
}

}  // namespace
