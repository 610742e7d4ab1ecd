// The page setup step of printing under Wine, with the dialog replaced by a
// script: what the dialog is offered (margins, a stored printer block only
// when its sizes agree, the run's block otherwise), what happens when it is
// cancelled, fails or refuses the stored block, and what is stored when it
// returns a printer that cannot be opened. Printing itself runs in the e2e
// test through a real CUPS printer.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"
#include "export/print_win32.h"
#include "export/printer_blocks.h"

namespace {

// What RecordMessage catches in place of a message box. SetUp empties it, and ExpectMessage
// empties it again after checking, so one test can look at several messages in turn.
std::vector<MessageRequest> g_messages;
int RecordMessage(const MessageRequest& request) {
    g_messages.push_back(request);
    // Answers as if the user had pressed OK, so the code under test goes on without waiting.
    return kMessageOk;
}

// The settings the application would hand in, in memory.
std::map<std::u16string, int32_t> g_ints;
std::map<std::u16string, std::vector<uint8_t>> g_blocks;
// Names in the order they were written, by WriteDword and WriteBlock alike, so a test can check
// both what was stored and in which order.
std::vector<std::u16string> g_writes;

// A name a test did not set gives the caller's own default, which is how the tests get to see
// those defaults.
int32_t ReadInt(const char16_t* name, int32_t defaultValue) {
    auto it = g_ints.find(name);
    return it == g_ints.end() ? defaultValue : it->second;
}
int WriteDword(const char16_t* name, uint32_t value) {
    g_ints[name] = static_cast<int32_t>(value);
    g_writes.push_back(name);
    return 1;
}
uint8_t* ReadBytes(const char16_t* name, uint32_t* size) {
    auto it = g_blocks.find(name);
    if (it == g_blocks.end()) return nullptr;
    // The caller gets a buffer of its own, not a view into g_blocks, so a test may clear or
    // replace the stored value later. The extra byte keeps the request above zero when the stored
    // value is empty.
    auto* bytes = static_cast<uint8_t*>(AllocOrAbort(it->second.size() + 1));
    std::memcpy(bytes, it->second.data(), it->second.size());
    *size = static_cast<uint32_t>(it->second.size());
    return bytes;
}
int WriteBlock(const char16_t* name, const void* bytes, uint32_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Copied here, so the stored value does not depend on how long the caller keeps its block.
    g_blocks[name] = std::vector<uint8_t>(p, p + size);
    g_writes.push_back(name);
    return 1;
}

// A null handle gives an empty vector, which an Offer takes to mean that no block was offered. The
// length comes from GlobalSize, so comparing with DevModeFor or DevNamesFor also checks the size
// of the block.
std::vector<uint8_t> BlockBytes(HGLOBAL block) {
    std::vector<uint8_t> bytes;
    if (!block) return bytes;
    const SIZE_T size = GlobalSize(block);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (p) {
        bytes.assign(p, p + size);
        GlobalUnlock(block);
    }
    return bytes;
}

// Whoever receives the handle has to free it; the scripted dialog passes it on in the dialog
// structure. The bytes must not be empty, as a moveable block of size zero has no memory to lock.
HGLOBAL MakeBlock(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// A printer block whose sizes agree: dmSize plus dmDriverExtra is exactly the length of the
// vector. The tests break that rule on purpose by cutting the result.
std::vector<uint8_t> DevModeFor(const wchar_t* device) {
    std::vector<uint8_t> bytes(sizeof(DEVMODEW) + 8, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    // dmDeviceName has 32 units. At most 31 are copied into the zeroed block, so the name stays
    // terminated and a longer one is cut.
    wcsncpy(dm->dmDeviceName, device, 31);
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 8;
    return bytes;
}

std::vector<uint8_t> DevNamesFor(const std::wstring& device) {
    // The terminators are added as single characters, because a literal with a NUL inside would
    // end there when converted to a string.
    const std::wstring strings = std::wstring(L"wineps.drv") + L'\0' + device + L'\0' + L"CUPS:x" + L'\0';
    std::vector<uint8_t> bytes(sizeof(DEVNAMES) + strings.size() * 2, 0);
    auto* dn = reinterpret_cast<DEVNAMES*>(bytes.data());
    // DEVNAMES offsets count units from the start of the block, not bytes. The structure is 8
    // bytes, so the driver name starts at 4; with its terminator it takes 11 units, so the device
    // name starts at 15. For "PDF" the output name then starts at 15 + 4 = 19. Unlike
    // dmDeviceName, the device name here is kept at full length.
    dn->wDriverOffset = sizeof(DEVNAMES) / 2;
    dn->wDeviceOffset = dn->wDriverOffset + 11;
    dn->wOutputOffset = dn->wDeviceOffset + static_cast<WORD>(device.size() + 1);
    std::memcpy(bytes.data() + sizeof(DEVNAMES), strings.data(), strings.size() * 2);
    return bytes;
}

// What the scripted dialog saw and does.
struct Offer {
    DWORD structSize;
    DWORD flags;
    HWND owner;
    HINSTANCE instance;
    RECT margins;
    std::vector<uint8_t> devMode;   // empty: none offered
    std::vector<uint8_t> devNames;  // empty: none offered
};
// One entry for each time the dialog was opened, so its size also tells whether there was a second
// try.
std::vector<Offer> g_offers;
struct Answer {
    BOOL result;
    DWORD error;
    std::wstring device;  // when accepted: a printer block for this device
    RECT margins = RECT{250, 500, 750, 1250};
};
// Used up from the front, one for each dialog. With none left the dialog acts as cancelled, so a
// test that only wants to see the offer need not script an answer.
std::vector<Answer> g_answers;
DWORD g_error = 0;

BOOL WINAPI ScriptedPageSetup(LPPAGESETUPDLGW psd) {
    // Recorded before anything else, as bytes and not as handles: an accepted answer frees the
    // offered blocks below.
    g_offers.push_back(Offer{psd->lStructSize, psd->Flags, psd->hwndOwner, psd->hInstance, psd->rtMargin,
                             BlockBytes(psd->hDevMode), BlockBytes(psd->hDevNames)});
    // A copy, because the entry is erased from the vector on the next line.
    const Answer a = g_answers.empty() ? Answer{FALSE, 0, L""} : g_answers.front();
    if (!g_answers.empty()) g_answers.erase(g_answers.begin());
    g_error = a.error;
    // Cancelled or failed, the dialog leaves the handles in the structure alone, so they still
    // belong to the caller.
    if (!a.result) return FALSE;
    // As the dialog does: the block it was given replaced by its own.
    if (psd->hDevMode) GlobalFree(psd->hDevMode);
    if (psd->hDevNames) GlobalFree(psd->hDevNames);
    psd->hDevMode = MakeBlock(DevModeFor(a.device.c_str()));
    psd->hDevNames = MakeBlock(DevNamesFor(a.device));
    psd->rtMargin = a.margins;
    psd->ptPaperSize = POINT{8263, 11692};  // A4
    return TRUE;
}
DWORD WINAPI ScriptedError() {
    return g_error;
}
// The printers "there": every name but those starting with "Gone".
bool ScriptedPrinterExists(const char16_t* device) {
    // rfind with position 0 looks at the start of the name only: "Gone Printer" gives 0 and counts
    // as missing, "PDF" gives npos and counts as there. A made-up name such as "No Such PDF"
    // passes too, and fails only when the printer is really opened.
    return std::u16string(device).rfind(u"Gone", 0) != 0;
}

// Runs the page setup against the script and the settings in memory. GoogleTest builds a new
// fixture for each test, so session and request start afresh, but the globals outlive it and are
// cleared in SetUp. Within one test the session lasts from one RunSetup to the next, which the
// tests of the run's own block rely on.
class ExportPrintWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        g_ints.clear();
        g_blocks.clear();
        g_writes.clear();
        g_offers.clear();
        g_answers.clear();
        request.owner = nullptr;
        request.instance = GetModuleHandleW(nullptr);
        request.text = article;
        request.font = FontRecord{u"DejaVu Sans", 12, 1488};
        request.mode = DisplayMode{1488, false};
        request.siteAddress = u"www.halvenet.example";
        request.settings = PrintSettingsAccess{ReadInt, WriteDword, ReadBytes, WriteBlock};
        request.session = &session;
        request.pageSetup = ScriptedPageSetup;
        request.dialogError = ScriptedError;
        request.printerExists = ScriptedPrinterExists;
    }
    void TearDown() override { ReleasePrintSession(&session); }

    // Only the dc is handed back. The tests here expect it to be null, since the dialog is
    // cancelled or fails, or the accepted printer does not exist.
    HDC RunSetup() {
        PrintMargins margins{-1, -1, -1, -1};
        return PrinterSetup(request, kPrintDocumentName, &margins);
    }
    void ExpectMessage(const char16_t* text, const char16_t* caption) {
        // Exactly one message: a second one for the same failure is an error too. A failed ASSERT
        // leaves this helper only, and the calling test goes on.
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, text);
        EXPECT_EQ(g_messages[0].caption, caption);
        g_messages.clear();
    }

    // The smallest article with text: flags, second byte, one letter, NUL, then a flags byte 0 and
    // zeros for the end.
    uint8_t article[8] = {0x11, 0, 0x61, 0, 0, 0, 0, 0};
    PrintSession session;
    PrintRequest request{};
};

TEST_F(ExportPrintWin32, CancelSaysNothingAndStoresNothing) {
    g_ints[u"PrintLeft"] = 500;
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_TRUE(g_messages.empty()) << "a cancel is the user's answer, not an error";
    ASSERT_EQ(g_offers.size(), 1u);
    const Offer& o = g_offers[0];
    // The size of PAGESETUPDLGW with 4-byte pointers, so this line holds in a 32-bit build.
    EXPECT_EQ(o.structSize, 84u);
    // PSD_NOWARNING: without a printer the dialog shows no box of its own
    // before ours.
    EXPECT_EQ(o.flags, 6u | PSD_NOWARNING);
    EXPECT_EQ(o.instance, GetModuleHandleW(nullptr));
    // Only PrintLeft was stored; the other three show the default of 1000.
    EXPECT_EQ(o.margins.left, 500);
    EXPECT_EQ(o.margins.top, 1000);
    EXPECT_EQ(o.margins.right, 1000);
    EXPECT_EQ(o.margins.bottom, 1000);
    EXPECT_TRUE(o.devMode.empty());
    EXPECT_TRUE(o.devNames.empty());
    EXPECT_TRUE(g_writes.empty());
}

TEST_F(ExportPrintWin32, DialogFailuresShowTheirMessage) {
    g_answers = {{FALSE, 0x1008, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ExpectMessage(u"No Default Printer", u"Error Printing");
    EXPECT_EQ(g_offers.size(), 1u) << "nothing was offered, so nothing to try without";
    g_answers = {{FALSE, 0x4242, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ExpectMessage(u"Unknown Error", u"Error Printing");
}

TEST_F(ExportPrintWin32, StoredPrinterIsOfferedOnlyWhenItsSizesAgree) {
    const std::vector<uint8_t> good = DevModeFor(L"PDF");
    g_blocks[u"DevMode"] = good;
    EXPECT_EQ(RunSetup(), nullptr);
    ASSERT_EQ(g_offers.size(), 1u);
    EXPECT_EQ(g_offers[0].devMode, good);

    std::vector<uint8_t> cut = good;
    // DEVMODEW is 220 bytes, so the block promises 220 + 8 = 228 and only 227 are there.
    cut.resize(cut.size() - 1);  // the driver's tail is one byte short
    g_blocks[u"DevMode"] = cut;
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_TRUE(g_offers.back().devMode.empty());

    std::vector<uint8_t> unnamed = good;
    // dmDeviceName is the first 64 bytes, 32 units. Setting each low byte makes every unit a 'P',
    // so reading the name as a string would run on into the fields behind it. The sizes still
    // agree: the block is turned down for its name alone.
    for (size_t i = 0; i < 64; i += 2) unnamed[i] = 'P';  // no terminator in dmDeviceName
    g_blocks[u"DevMode"] = unnamed;
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_TRUE(g_offers.back().devMode.empty());
}

TEST_F(ExportPrintWin32, StoredPrinterIsOfferedWithItsDevNames) {
    // 41 units long. The DEVMODE holds only the first 31 and the DEVNAMES all of them, so the
    // check that both name the same printer has to accept a name that was cut.
    const std::wstring longName = L"No-Such-Printer-With-A-Name-Over-31-Units";
    const std::vector<uint8_t> mode = DevModeFor(longName.c_str());
    const std::vector<uint8_t> names = DevNamesFor(longName);
    std::u16string device;
    // Stored beside the DEVMODE: offered as it is.
    g_blocks[u"DevMode"] = mode;
    g_blocks[u"DevNames"] = names;
    EXPECT_EQ(RunSetup(), nullptr);
    ASSERT_EQ(g_offers.size(), 1u);
    EXPECT_EQ(g_offers[0].devMode, mode);
    EXPECT_EQ(g_offers[0].devNames, names);
    // None stored (a value from before): made from the DEVMODE's name.
    g_blocks.erase(u"DevNames");
    g_blocks[u"DevMode"] = DevModeFor(L"PDF");
    EXPECT_EQ(RunSetup(), nullptr);
    // Valid only until the next RunSetup, whose push_back may move the entries.
    const Offer& made = g_offers.back();
    ASSERT_TRUE(DevNamesDeviceName(made.devNames.data(), made.devNames.size(), &device));
    EXPECT_EQ(device, u"PDF");
    // A printer that is gone: the dialog gets neither block, so it takes
    // the default printer.
    g_blocks[u"DevMode"] = DevModeFor(L"Gone Printer");
    // Both blocks name the same printer and are well formed, so only the answer of
    // ScriptedPrinterExists can keep them from the dialog.
    g_blocks[u"DevNames"] = DevNamesFor(L"Gone Printer");
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_TRUE(g_offers.back().devMode.empty());
    EXPECT_TRUE(g_offers.back().devNames.empty());
    g_blocks[u"DevMode"] = DevModeFor(L"PDF");
    // Stored for another printer: not offered with this DEVMODE.
    g_blocks[u"DevNames"] = DevNamesFor(L"Another Printer");
    EXPECT_EQ(RunSetup(), nullptr);
    const Offer& other = g_offers.back();
    ASSERT_TRUE(DevNamesDeviceName(other.devNames.data(), other.devNames.size(), &device));
    // The stored names were not just dropped: new ones were made from the name in the DEVMODE.
    EXPECT_EQ(device, u"PDF");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(ExportPrintWin32, AcceptedPrinterIsStoredWithItsDevNamesAndOfferedAgain) {
    const std::wstring longName = L"No-Such-Printer-With-A-Name-Over-31-Units";
    g_answers = {{TRUE, 0, longName}};
    EXPECT_EQ(RunSetup(), nullptr);  // no such printer here
    // Drops the message about the printer that could not be opened, which another test checks.
    g_messages.clear();
    EXPECT_EQ(g_blocks[u"DevNames"], DevNamesFor(longName));
    // Next time, in the same run or after a restart, the dialog gets both.
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_EQ(g_offers.back().devNames, DevNamesFor(longName));
    g_blocks.clear();
    // The blocks live in two places, the settings and the session. Both must be emptied before the
    // dialog is offered nothing.
    ReleasePrintSession(&session);
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_TRUE(g_offers.back().devNames.empty()) << "nothing stored, nothing kept";
    // Only the run's blocks: offered as copies.
    g_answers = {{TRUE, 0, L"No Such PDF"}, {FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    g_messages.clear();
    // With the settings emptied and the session kept, what is offered next can only come from the
    // session.
    g_blocks.clear();
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_EQ(g_offers.back().devMode, DevModeFor(L"No Such PDF"));
    EXPECT_EQ(g_offers.back().devNames, DevNamesFor(L"No Such PDF"));
}

TEST_F(ExportPrintWin32, HostileMarginsAreBoundedBeforeAndAfterTheDialog) {
    g_ints[u"PrintLeft"] = INT32_MIN;
    g_ints[u"PrintTop"] = 100000;
    g_ints[u"PrintRight"] = -1;
    g_ints[u"PrintBottom"] = 700;
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ASSERT_EQ(g_offers.size(), 1u);
    const RECT offered = g_offers[0].margins;
    // A value out of range becomes the default, not the nearest limit: 100000 gives 1000. The 700
    // is within range and passes unchanged.
    EXPECT_EQ(offered.left, 1000);
    EXPECT_EQ(offered.top, 1000);
    EXPECT_EQ(offered.right, 1000);
    EXPECT_EQ(offered.bottom, 700);
}

TEST_F(ExportPrintWin32, RefusedStoredPrinterIsTriedOnceWithout) {
    // The name does not start with "Gone", so the block passes the check for existence and it is
    // the dialog that refuses it.
    g_blocks[u"DevMode"] = DevModeFor(L"Removed Printer");
    g_answers = {{FALSE, 0x100B, L""}, {FALSE, 0x1008, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ASSERT_EQ(g_offers.size(), 2u);
    EXPECT_FALSE(g_offers[0].devMode.empty());
    // Only a DEVMODE was stored; these names were made from it.
    EXPECT_FALSE(g_offers[0].devNames.empty());
    EXPECT_TRUE(g_offers[1].devMode.empty());
    EXPECT_TRUE(g_offers[1].devNames.empty());
    // The first refusal is not shown to the user, only the failure of the second try.
    ExpectMessage(u"No Default Printer", u"Error Printing");
    // A cancel is the user's answer: no second dialog.
    g_offers.clear();
    // The refused printer is still stored, so a second try without it would be possible here; the
    // single offer shows that a cancel does not lead to one.
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_EQ(g_offers.size(), 1u);
}

TEST_F(ExportPrintWin32, AcceptedPrinterIsStoredEvenWhenItCannotBeOpened) {
    g_answers = {{TRUE, 0, L"No Such Printer Anywhere"}};
    EXPECT_EQ(RunSetup(), nullptr);
    ExpectMessage(u"Printer Initialitazion failed!", u"Error");
    EXPECT_EQ(g_blocks[u"DevMode"], DevModeFor(L"No Such Printer Anywhere"));
    // The printer is stored before it is opened, so the failure comes too late to undo it.
    EXPECT_EQ(g_writes, (std::vector<std::u16string>{u"DevMode", u"DevNames"}))
        << "margins are stored only with a printer";
    ASSERT_NE(session.devMode, nullptr);

    // Without a stored block the run's block is offered, as a copy.
    g_blocks.clear();
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ASSERT_EQ(g_offers.size(), 2u);
    EXPECT_EQ(g_offers[1].devMode, DevModeFor(L"No Such Printer Anywhere"));
    // The dialog's block and the session's have to be separate handles, since an accepting dialog
    // frees the one it is given.
    EXPECT_FALSE(BlockBytes(session.devMode).empty()) << "the run's block stays the run's";
}

TEST_F(ExportPrintWin32, AJobLeftOpenIsAbortedAndTold) {
    // As a fault swallowed inside the driver leaves it: the dc of a job
    // that never came back.
    session.openJob = CreateCompatibleDC(nullptr);
    // The new job stops at its own dialog without a message, so the one message checked below is
    // about the old job.
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(PrintPane(request).result, kPrintNotStarted);
    ExpectMessage(u"The last print job did not finish. It was cancelled, and nothing of it is printed.",
                  u"Error Printing");
    EXPECT_EQ(session.openJob, nullptr);
    EXPECT_EQ(g_offers.size(), 1u) << "and the new job's dialog still opens";
    // At the end of the run too.
    session.openJob = CreateCompatibleDC(nullptr);
    // The result tells whether a job was still open; the second call finds none and returns false.
    EXPECT_TRUE(ReleasePrintSession(&session));
    EXPECT_EQ(session.openJob, nullptr);
    EXPECT_FALSE(ReleasePrintSession(&session));
}

// A white 24-bit canvas on a memory dc, black text, one face selected.
class Canvas {
public:
    Canvas(const wchar_t* face, int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory, so y counts downwards as it does on
        // the dc.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        // One uint32_t for each pixel, so rows need no padding and pixel x, y is bits_[y * width_
        // + x].
        bi.bmiHeader.biBitCount = 32;
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        std::fill(bits_, bits_ + width * height, 0xFFFFFFu);
        LOGFONTW lf{};
        // Negative: the height of the characters themselves, without the internal leading that a
        // positive cell height would include.
        lf.lfHeight = -48;
        lf.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(lf.lfFaceName, face, 31);
        font_ = CreateFontIndirectW(&lf);
        SelectObject(dc_, font_);
        SetTextColor(dc_, RGB(0, 0, 0));
        SetBkMode(dc_, TRANSPARENT);
    }
    ~Canvas() {
        // A bitmap cannot be deleted while a dc has it selected, so the old one goes back in
        // first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteObject(font_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // Dark pixels and their box.
    int Ink(RECT* box = nullptr) const {
        int n = 0;
        // Starts inside out, so the first dark pixel sets all four sides; with no ink it stays
        // that way. Right and bottom are the last dark column and row, not one past them.
        RECT b{width_, height_, -1, -1};
        // Only the low byte of a pixel is tested, which is enough for black text on white.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if ((bits_[y * width_ + x] & 0xFF) < 128) {
                    ++n;
                    b = RECT{std::min<LONG>(b.left, x), std::min<LONG>(b.top, y), std::max<LONG>(b.right, x),
                             std::max<LONG>(b.bottom, y)};
                }
        if (box) *box = b;
        return n;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    HFONT font_;
    // Points into bitmap_ and is gone once that is deleted.
    uint32_t* bits_ = nullptr;
};

TEST(PrinterSurface, FacesWithoutTrueTypeOutlinesGoDownAsTheSamePictureFilled) {
    const char16_t text[] = u"\u05D0\u05B8\u05D1\u05BC\u05D2 \u05E9\u05C1";
    const int n = static_cast<int>(std::size(text) - 1);
    Canvas cff(L"David CLM", 400, 100);
    Canvas ttf(L"DejaVu Sans", 400, 100);
    PrinterSurface onCff(cff.dc());
    PrinterSurface onTtf(ttf.dc());
    EXPECT_TRUE(onCff.DrawsOutlines()) << "David CLM has no 'glyf' table";
    EXPECT_FALSE(onTtf.DrawsOutlines());

    for (const bool glyphs : {false, true}) {
        SCOPED_TRACE(glyphs ? "by glyph" : "by DrawTextW");
        Canvas plain(L"David CLM", 400, 100), filled(L"David CLM", 400, 100);
        GdiSurface textSurface(plain.dc());
        PrinterSurface outlineSurface(filled.dc());
        const Rect cell{10, 10, 390, 90};
        if (glyphs) {
            // Looked up once and drawn on both canvases; glyph numbers belong to a face, and both
            // have the same one selected.
            uint16_t ids[3];
            int32_t x[3] = {250, 200, 150};
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(textSurface.GlyphIndexOf(u"\u05D0\u05D1\u05D2"[i], &ids[i]));
            EXPECT_TRUE(textSurface.DrawGlyphsAt(ids, x, 3, 20, cell));
            EXPECT_TRUE(outlineSurface.DrawGlyphsAt(ids, x, 3, 20, cell));
        } else {
            // One rectangle for each call, as it is passed by pointer: a change made by the first
            // must not reach the second.
            Rect r1 = cell, r2 = cell;
            EXPECT_GT(textSurface.DrawTextUnits(text, n, &r1, kDtCentredRun), 0);
            EXPECT_GT(outlineSurface.DrawTextUnits(text, n, &r2, kDtCentredRun), 0);
        }
        RECT a, b;
        const int inkText = plain.Ink(&a), inkOutline = filled.Ink(&b);
        // Makes sure that there is a picture, since two empty canvases would agree as well.
        ASSERT_GT(inkText, 200);
        // Filled outlines and drawn text do not give the same pixels at the edges, so the amount
        // of ink may differ by a fifth: for 1000 dark pixels, 800 to 1200 pass.
        EXPECT_NEAR(inkOutline, inkText, inkText / 5);
        EXPECT_NEAR(b.left, a.left, 2);
        EXPECT_NEAR(b.right, a.right, 2);
        EXPECT_NEAR(b.top, a.top, 2);
        EXPECT_NEAR(b.bottom, a.bottom, 2);
    }
    // Clipped as the text would be: nothing outside the cell.
    Rect narrow{150, 10, 200, 90};
    EXPECT_GT(onCff.DrawTextUnits(text, n, &narrow, kDtCentredRun), 0);
    RECT box;
    // Nothing was drawn on this canvas before, so its ink comes from the narrow cell alone.
    ASSERT_GT(cff.Ink(&box), 0);
    EXPECT_GE(box.left, 150);
    EXPECT_LT(box.right, 200);
}

TEST_F(ExportPrintWin32, NoTextNoDialog) {
    request.text = nullptr;
    // The missing text has to be noticed before the dialog opens, and without a message.
    PrintPane(request);
    EXPECT_TRUE(g_offers.empty());
    EXPECT_TRUE(g_messages.empty());
}

}  // namespace

int main(int argc, char** argv) {
    // Set for the whole run, because the fixture does not install a sink itself. Without it a
    // failing case could open a real box and wait for a click.
    SetMessageSink(RecordMessage);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
