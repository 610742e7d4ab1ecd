// The settings store on the real registry (in a scratch key of its own) and
// the main window's placement on a real top-level window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/platform.h"
#include "settings/settings_backend.h"
#include "settings/settings_store.h"
#include "settings/settings_win32.h"
#include "base/message.h"

namespace {

// Runs the settings store against HKEY_CURRENT_USER and checks both directions: values planted
// with the raw registry API are read back through the store, and values saved by the store are
// inspected raw. The fixture points the store at a key of its own before each test and deletes
// that key afterwards, so the tests share no stored state. The placement tests build on the same
// fixture: one window is saved, its stored numbers are checked, and a second window is restored
// from them. A message sink that answers at once keeps a report from waiting for a user.
const wchar_t* W(const char16_t* s) {
    return reinterpret_cast<const wchar_t*>(s);
}

// Deletes a key and everything below it (RegDeleteTree is not on XP).
void DeleteTree(HKEY parent, const std::wstring& path) {
    // RegDeleteKeyW refuses a key that still has subkeys, so the children go first, depth first. A
    // key that does not open, such as one never created, counts as already gone.
    HKEY key;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    for (;;) {
        wchar_t child[256];
        // RegEnumKeyExW overwrites the length with the name's own, so it is set again on each
        // pass. Key names have at most 255 characters, so 256 leaves room for the NUL.
        DWORD length = 256;
        // The index stays 0 because deleting a child moves the next one into its place; counting
        // up would skip every second key.
        if (RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        DeleteTree(key, child);
    }
    RegCloseKey(key);
    RegDeleteKeyW(parent, path.c_str());
}

int IgnoreMessage(const MessageRequest&) {
    return kMessageOk;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and tick count keep test programs running at the same time out of each
        // other's keys.
        scratch = L"Software\\KelvarTest\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(GetTickCount());
        // This has to come before the first load or save, or the store would use the user's real
        // settings. The string is a member, so the pointer stays valid until TearDown resets the
        // prefix.
        SetSettingsRootPrefix(reinterpret_cast<const char16_t*>(scratch.c_str()));
        product = scratch + L"\\" + W(kProductKey);
        oldSink = SetMessageSink(IgnoreMessage);
    }
    void TearDown() override {
        SetAbortHandler(nullptr, nullptr);
        SetMessageSink(oldSink);
        SetSettingsRootPrefix(nullptr);
        DeleteTree(HKEY_CURRENT_USER, scratch);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KelvarTest");  // only when empty
    }

    // Writes raw bytes, so a test can plant values the store itself would not write, such as a
    // string without its NUL. An empty key means the product key; missing keys on the path are
    // created. A failed ASSERT leaves only this helper, not the calling test.
    void Set(const wchar_t* name, DWORD type, const void* data, DWORD size, const std::wstring& key = L"") {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (key.empty() ? product : key).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(k);
    }
    void SetSz(const wchar_t* name, const std::wstring& text) {
        // The size is in bytes and counts the NUL: "23" is stored as (2 + 1) * 2 = 6 bytes.
        Set(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
    }
    void SetDword(const wchar_t* name, DWORD value) { Set(name, REG_DWORD, &value, 4); }

    // (type, bytes) as the registry holds them; type REG_NONE when missing.
    std::pair<DWORD, std::vector<uint8_t>> Get(const wchar_t* name) {
        HKEY k;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
            return {REG_NONE, {}};
        DWORD type = REG_NONE, size = 0;
        std::vector<uint8_t> data;
        // The first query has no buffer and only asks for the size; the second fetches that many
        // bytes.
        if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            data.resize(size);
            RegQueryValueExW(k, name, nullptr, &type, data.data(), &size);
            data.resize(size);
        } else {
            type = REG_NONE;
        }
        RegCloseKey(k);
        return {type, data};
    }
    DWORD GetDword(const wchar_t* name) {
        auto v = Get(name);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. A missing value or one of another size fails here and reads as 0.
        EXPECT_EQ(v.first, static_cast<DWORD>(REG_DWORD)) << name;
        DWORD value = 0;
        if (v.second.size() == 4) std::memcpy(&value, v.second.data(), 4);
        return value;
    }

    std::wstring scratch, product;
    MessageSink oldSink = nullptr;
};

TEST_F(RegistryTest, EmptyRegistryGivesDefaultsWithoutCreatingTheKey) {
    const StoredSettings r = LoadSettings();
    EXPECT_EQ(r.font.faceName[0], 0);
    EXPECT_EQ(r.font.displayBase, 1488);
    EXPECT_EQ(r.flags, 0xD1140040u);
    EXPECT_EQ(r.lesson, 0);
    EXPECT_EQ(r.bottomSection, 12);
    EXPECT_EQ(ReadGutter(), 10);
    HKEY k;
    // RegOpenKeyExW never creates a key, so success here would mean that one of the reads above
    // had made it.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
}

TEST_F(RegistryTest, IntegersReadAsDwordOrDecimalString) {
    // This is 0xD1140040 in decimal. It is above 2147483647, so the string has to be read without
    // losing the top bit.
    SetSz(L"Flags", L"3507748928");
    SetSz(L"BottomSection", L"23");
    SetSz(L"Lesson", L"2y");  // odd: a chapter, kept as it reads
    SetDword(L"FontSize", 18);
    Set(L"LastPosition", REG_SZ, L"65", 4);  // "65" without its NUL
    Set(L"SurroundingGutter", REG_SZ, L"7", 4, scratch + L"\\software\\Halvenet");
    StoredSettings r = LoadSettings();
    EXPECT_EQ(r.flags, 0xD1140040u);
    EXPECT_EQ(r.bottomSection, 23);
    // Each character adds its distance from '0' without a digit check: 'y' is 121 - 48 = 73, so
    // "2y" reads as 20 + 73 = 93.
    EXPECT_EQ(r.lesson, 2 * 10 + ('y' - '0'));
    EXPECT_EQ(r.font.size, 18);
    EXPECT_EQ(r.lastPosition, 65);
    EXPECT_EQ(ReadGutter(), 7);
}

TEST_F(RegistryTest, LongFontNameAndSearchStringAreCut) {
    std::wstring forty;
    for (int i = 0; i < 40; ++i) forty.push_back(static_cast<wchar_t>(0x05D0 + i % 27));
    SetSz(L"FontName", forty);
    uint8_t search[40];
    for (int i = 0; i < 40; ++i) search[i] = static_cast<uint8_t>(0x20 + i);
    Set(L"SearchString", REG_BINARY, search, sizeof search);
    StoredSettings r = LoadSettings();
    // Building the wstring stops at the first NUL, so this also proves that the cut name is
    // terminated after 31 characters.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(r.font.faceName)), forty.substr(0, 31));
    // The planted bytes run from 0x20 to 0x47 with no zero among them, so the zero at index 33 can
    // only come from the cut.
    EXPECT_EQ(std::memcmp(r.searchString, search, 33), 0);
    EXPECT_EQ(r.searchString[33], 0);
}

TEST_F(RegistryTest, SaveWritesTypedValuesAndKeepsOldOnesForZero) {
    SetDword(L"Lesson", 7);
    SetDword(L"FontSize", 12);
    SetSz(L"Flags", L"1");
    StoredSettings r = LoadSettings();
    r.hasLastPosition = false;  // no view
    r.hasBottomLastPosition = false;
    // Zero in the record means "leave the stored value alone": the 7 and the 12 planted above must
    // survive the save.
    r.lesson = 0;
    r.font.size = 0;
    // Nine characters and the NUL make 10 UTF-16 units, 20 bytes, which is also the size expected
    // in the registry below.
    std::memcpy(r.font.faceName, u"David CLM", 20);
    std::memcpy(r.searchString, "\x05\x06", 3);
    r.flags = 0xD1140840u;
    SaveSettings(r);

    EXPECT_EQ(GetDword(L"Lesson"), 7u);
    EXPECT_EQ(GetDword(L"FontSize"), 12u);
    EXPECT_EQ(GetDword(L"Flags"), 0xD1140840u);  // the string became a DWORD
    // Never planted: the default that the load filled in is written out by the save.
    EXPECT_EQ(GetDword(L"BottomSection"), 12u);
    EXPECT_EQ(GetDword(L"FontAsciiBase"), 1488u);
    auto face = Get(L"FontName");
    EXPECT_EQ(face.first, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(face.second.size(), 20u);
    EXPECT_EQ(std::memcmp(face.second.data(), u"David CLM", 20), 0);
    EXPECT_EQ(Get(L"SearchString"),
              std::make_pair(static_cast<DWORD>(REG_BINARY), std::vector<uint8_t>{5, 6, 0}));
    EXPECT_EQ(Get(L"LastPosition").first, static_cast<DWORD>(REG_NONE));  // no view
}

TEST_F(RegistryTest, GlobalBlockHoldsTheWholeValue) {
    std::vector<uint8_t> devmode(300);
    for (size_t i = 0; i < devmode.size(); ++i) devmode[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(WriteSettingBlock(u"DevMode", devmode.data(), 300), 1);
    HGLOBAL block = ReadSettingGlobal(u"DevMode", nullptr);
    ASSERT_NE(block, nullptr);
    // GlobalSize may round the allocation up, so only a lower bound can be checked.
    EXPECT_GE(GlobalSize(block), 300u);
    void* data = GlobalLock(block);
    EXPECT_EQ(std::memcmp(data, devmode.data(), 300), 0);
    GlobalUnlock(block);
    // The block belongs to the caller, who has to free it.
    GlobalFree(block);

    // A made-up handle, only compared and never locked or freed: the fallback must come back
    // unchanged.
    HGLOBAL fallback = reinterpret_cast<HGLOBAL>(0x1234);
    EXPECT_EQ(ReadSettingGlobal(u"Missing", fallback), fallback);
    // After a write of null with size 0 the value reads as missing, so the fallback is returned
    // again.
    WriteSettingBlock(u"DevMode", nullptr, 0);
    EXPECT_EQ(ReadSettingGlobal(u"DevMode", fallback), fallback);
}

// --- window placement ---

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

// Placement is stored under the same product key, so the scratch key of the base fixture serves
// here too.
class PlacementTest : public RegistryTest {
protected:
    static void SetUpTestSuite() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KelvarPlacementTest";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&wc);
    }
    void TearDown() override {
        // The windows go first, while the scratch key and the message sink are still in place.
        for (HWND w : windows) DestroyWindow(w);
        RegistryTest::TearDown();
    }
    // A window like the reader's, not shown yet.
    HWND NewWindow(int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int w = CW_USEDEFAULT,
                   int h = CW_USEDEFAULT) {
        HWND window =
            CreateWindowExW(WS_EX_WINDOWEDGE, L"KelvarPlacementTest", L"placement",
                            WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, x,
                            y, w, h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        windows.push_back(window);
        return window;
    }
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    static RECT Normal(HWND window) {
        WINDOWPLACEMENT wp = {};
        // GetWindowPlacement needs the length filled in beforehand. The rectangle it gives is the
        // restored one, even while the window is maximised or minimised.
        wp.length = sizeof wp;
        GetWindowPlacement(window, &wp);
        return wp.rcNormalPosition;
    }
    void ExpectStored(LONG left, LONG top, LONG width, LONG height, DWORD show) {
        // The registry holds unsigned DWORDs; the cast brings back a negative coordinate, as on a
        // monitor left of the primary one.
        EXPECT_EQ(static_cast<LONG>(GetDword(L"Left")), left);
        EXPECT_EQ(static_cast<LONG>(GetDword(L"Top")), top);
        EXPECT_EQ(static_cast<LONG>(GetDword(L"Width")), width);
        EXPECT_EQ(static_cast<LONG>(GetDword(L"Height")), height);
        EXPECT_EQ(GetDword(L"showCmd"), show);
    }
    static void ExpectNormalRect(HWND window, LONG left, LONG top, LONG width, LONG height) {
        RECT n = Normal(window);
        EXPECT_EQ(n.left, left);
        EXPECT_EQ(n.top, top);
        EXPECT_EQ(n.right - n.left, width);
        EXPECT_EQ(n.bottom - n.top, height);
    }

    std::vector<HWND> windows;
};

TEST_F(PlacementTest, NormalWindowRoundTrips) {
    HWND first = NewWindow(110, 70, 520, 410);
    ShowWindow(first, SW_SHOWNORMAL);
    Pump();
    SaveWindowPlacement(first);
    ExpectStored(110, 70, 520, 410, SW_SHOWNORMAL);

    HWND second = NewWindow();
    // The default differs from the stored state on purpose, so a restore that ignored the stored
    // value would leave the window minimised.
    RestoreWindowPlacement(second, SW_SHOWMINIMIZED);
    Pump();
    RECT rect;
    GetWindowRect(second, &rect);
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 70);
    EXPECT_EQ(rect.right - rect.left, 520);
    EXPECT_EQ(rect.bottom - rect.top, 410);
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_FALSE(IsIconic(second));  // the stored state, not the default
}

TEST_F(PlacementTest, MaximisedWindowKeepsItsRestoredRectangle) {
    HWND first = NewWindow(90, 60, 480, 360);
    ShowWindow(first, SW_SHOWNORMAL);
    ShowWindow(first, SW_SHOWMAXIMIZED);
    Pump();
    ASSERT_TRUE(IsZoomed(first));
    RECT outer;
    GetWindowRect(first, &outer);
    SaveWindowPlacement(first);
    // The stored corner is relative to the maximised window's own corner plus the frame. With a
    // frame of 4 and a left edge at -4, the sum is -4 + 4 + 90 = 90.
    ExpectStored(outer.left + GetSystemMetrics(SM_CXFRAME) + 90,
                 outer.top + GetSystemMetrics(SM_CYFRAME) + 60, 480, 360, SW_SHOWMAXIMIZED);

    HWND second = NewWindow();
    RestoreWindowPlacement(second, SW_SHOWNORMAL);
    Pump();
    EXPECT_TRUE(IsZoomed(second));
    // Compared with the stored numbers rather than 90 and 60, because the sum above depends on the
    // frame and the monitor.
    ExpectNormalRect(second, static_cast<LONG>(GetDword(L"Left")), static_cast<LONG>(GetDword(L"Top")), 480,
                     360);
}

TEST_F(PlacementTest, MinimisedWindowStoresAUsablePlacement) {
    HWND first = NewWindow(130, 95, 430, 310);
    ShowWindow(first, SW_SHOWNORMAL);
    ShowWindow(first, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(first));
    SaveWindowPlacement(first);
    // The minimised state is not stored: the window would otherwise start as an icon. The
    // rectangle is the restored one, not the icon's.
    ExpectStored(130, 95, 430, 310, SW_SHOWNORMAL);

    HWND second = NewWindow();
    RestoreWindowPlacement(second, SW_SHOWNORMAL);
    Pump();
    EXPECT_FALSE(IsIconic(second));
    ExpectNormalRect(second, 130, 95, 430, 310);

    // Minimised from maximised: it comes back maximised.
    HWND third = NewWindow(140, 100, 400, 300);
    ShowWindow(third, SW_SHOWNORMAL);
    ShowWindow(third, SW_SHOWMAXIMIZED);
    ShowWindow(third, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(third));
    SaveWindowPlacement(third);
    // Here the restored corner is stored as it is, without the frame sum used for a window that is
    // maximised when saved.
    ExpectStored(140, 100, 400, 300, SW_SHOWMAXIMIZED);
}

TEST_F(PlacementTest, NothingStoredKeepsThePlatformPlacement) {
    HWND window = NewWindow(50, 40, 300, 200);
    RestoreWindowPlacement(window, SW_SHOWNORMAL);
    Pump();
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_TRUE(IsWindowVisible(window));

    // A stored hidden state would leave nothing on screen: the default wins.
    HWND other = NewWindow(50, 40, 300, 200);
    // Only the show state is stored; the position and size values are still missing.
    WriteSettingDword(u"showCmd", SW_HIDE);
    RestoreWindowPlacement(other, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(other));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The result is nonzero when a test fails, which makes it the exit code for the caller.
    return RUN_ALL_TESTS();
}
