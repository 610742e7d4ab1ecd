// The page setup step of printing under Wine, with the dialog replaced by a
// script: what the dialog is offered (margins, a stored printer block only
// when its sizes agree, the run's block otherwise), what happens when it is
// cancelled, fails or refuses the stored block, and what is stored when it
// returns a printer that cannot be opened. Printing itself runs in the e2e
// test through a real CUPS printer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "export/print_win32.h"
#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"

namespace {

std::vector<MessageRequest> g_messages;
int RecordMessage(const MessageRequest& request) {
    g_messages.push_back(request);
    return kMessageOk;
}

// The settings the application would hand in, in memory.
std::map<std::u16string, int32_t> g_ints;
std::map<std::u16string, std::vector<uint8_t>> g_blocks;
std::vector<std::u16string> g_writes;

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
    auto* bytes = static_cast<uint8_t*>(AllocOrAbort(it->second.size() + 1));
    std::memcpy(bytes, it->second.data(), it->second.size());
    *size = static_cast<uint32_t>(it->second.size());
    return bytes;
}
int WriteBlock(const char16_t* name, const void* bytes, uint32_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    g_blocks[name] = std::vector<uint8_t>(p, p + size);
    g_writes.push_back(name);
    return 1;
}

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

HGLOBAL MakeBlock(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::vector<uint8_t> DevModeFor(const wchar_t* device) {
    std::vector<uint8_t> bytes(sizeof(DEVMODEW) + 8, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    wcsncpy(dm->dmDeviceName, device, 31);
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 8;
    return bytes;
}

std::vector<uint8_t> DevNamesFor(const std::wstring& device) {
    const std::wstring strings = std::wstring(L"wineps.drv") + L'\0' + device + L'\0' + L"CUPS:x" + L'\0';
    std::vector<uint8_t> bytes(sizeof(DEVNAMES) + strings.size() * 2, 0);
    auto* dn = reinterpret_cast<DEVNAMES*>(bytes.data());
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
    std::vector<uint8_t> devMode;  // empty: none offered
};
std::vector<Offer> g_offers;
struct Answer {
    BOOL result;
    DWORD error;
    std::wstring device;  // when accepted: a printer block for this device
};
std::vector<Answer> g_answers;
DWORD g_error = 0;

BOOL WINAPI ScriptedPageSetup(LPPAGESETUPDLGW psd) {
    g_offers.push_back(Offer{psd->lStructSize, psd->Flags, psd->hwndOwner, psd->hInstance, psd->rtMargin,
                             BlockBytes(psd->hDevMode)});
    const Answer a = g_answers.empty() ? Answer{FALSE, 0, L""} : g_answers.front();
    if (!g_answers.empty()) g_answers.erase(g_answers.begin());
    g_error = a.error;
    if (!a.result) return FALSE;
    // As the dialog does: the block it was given replaced by its own.
    if (psd->hDevMode) GlobalFree(psd->hDevMode);
    psd->hDevMode = MakeBlock(DevModeFor(a.device.c_str()));
    psd->hDevNames = MakeBlock(DevNamesFor(a.device));
    psd->rtMargin = RECT{250, 500, 750, 1250};
    return TRUE;
}
DWORD WINAPI ScriptedError() {
    return g_error;
}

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
    }
    void TearDown() override { ReleasePrintSession(&session); }

    HDC RunSetup() {
        PrintMargins margins{-1, -1, -1, -1};
        return PrinterSetup(request, kPrintDocumentName, &margins);
    }
    void ExpectMessage(const char16_t* text, const char16_t* caption) {
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, text);
        EXPECT_EQ(g_messages[0].caption, caption);
        g_messages.clear();
    }

    uint8_t article[8] = {0x11, 0, 0x61, 0, 0, 0, 0, 0};
    PrintSession session;
    PrintRequest request{};
};

TEST_F(ExportPrintWin32, CancelShowsUnknownErrorAndStoresNothing) {
    g_ints[u"PrintLeft"] = 500;
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ExpectMessage(u"Unknown Error", u"Error Printing");
    ASSERT_EQ(g_offers.size(), 1u);
    const Offer& o = g_offers[0];
    EXPECT_EQ(o.structSize, 84u);
    EXPECT_EQ(o.flags, 6u);
    EXPECT_EQ(o.instance, GetModuleHandleW(nullptr));
    EXPECT_EQ(o.margins.left, 500);
    EXPECT_EQ(o.margins.top, 1000);
    EXPECT_EQ(o.margins.right, 1000);
    EXPECT_EQ(o.margins.bottom, 1000);
    EXPECT_TRUE(o.devMode.empty());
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
    cut.resize(cut.size() - 1);  // the driver's tail is one byte short
    g_blocks[u"DevMode"] = cut;
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_TRUE(g_offers.back().devMode.empty());

    std::vector<uint8_t> unnamed = good;
    for (size_t i = 0; i < 64; i += 2) unnamed[i] = 'P';  // no terminator in dmDeviceName
    g_blocks[u"DevMode"] = unnamed;
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_TRUE(g_offers.back().devMode.empty());
}

TEST_F(ExportPrintWin32, RefusedStoredPrinterIsTriedOnceWithout) {
    g_blocks[u"DevMode"] = DevModeFor(L"Removed Printer");
    g_answers = {{FALSE, 0x100B, L""}, {FALSE, 0x1008, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ASSERT_EQ(g_offers.size(), 2u);
    EXPECT_FALSE(g_offers[0].devMode.empty());
    EXPECT_TRUE(g_offers[1].devMode.empty());
    ExpectMessage(u"No Default Printer", u"Error Printing");
    // A cancel is the user's answer: no second dialog.
    g_offers.clear();
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    EXPECT_EQ(g_offers.size(), 1u);
}

TEST_F(ExportPrintWin32, AcceptedPrinterIsStoredEvenWhenItCannotBeOpened) {
    g_answers = {{TRUE, 0, L"No Such Printer Anywhere"}};
    EXPECT_EQ(RunSetup(), nullptr);
    ExpectMessage(u"Printer Initialitazion failed!", u"Error");
    EXPECT_EQ(g_blocks[u"DevMode"], DevModeFor(L"No Such Printer Anywhere"));
    EXPECT_EQ(g_writes, std::vector<std::u16string>{u"DevMode"}) << "margins are stored only with a printer";
    ASSERT_NE(session.devMode, nullptr);

    // Without a stored block the run's block is offered, as a copy.
    g_blocks.clear();
    g_answers = {{FALSE, 0, L""}};
    EXPECT_EQ(RunSetup(), nullptr);
    ASSERT_EQ(g_offers.size(), 2u);
    EXPECT_EQ(g_offers[1].devMode, DevModeFor(L"No Such Printer Anywhere"));
    EXPECT_FALSE(BlockBytes(session.devMode).empty()) << "the run's block stays the run's";
}

TEST_F(ExportPrintWin32, NoTextNoDialog) {
    request.text = nullptr;
    PrintPane(request);
    EXPECT_TRUE(g_offers.empty());
    EXPECT_TRUE(g_messages.empty());
}

}  // namespace

int main(int argc, char** argv) {
    SetMessageSink(RecordMessage);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
