// The reader window for real under Wine: start-up and the single-instance
// hand-over, the menu and accelerators, pane geometry, keys, scroll bars,
// wheel, clicks, commands and navigation, with the registry kept in memory.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/follow.h"
#include "app/navigation.h"
#include "app/pane_layout.h"
#include "app/find_all_win32.h"
#include "app/pane_mouse_win32.h"
#include "app/follow_win32.h"
#include "app/panes_win32.h"
#include "app/reader_window_win32.h"
#include "app/startup_win32.h"
#include "index/section_dialog_win32.h"
#include "resources/app_ids.h"
#include "search/commentary_links.h"
#include "base/alloc.h"
#include "base/memory_registry.h"
#include "base/platform.h"
#include "settings/settings_backend.h"
#include "settings/settings_store.h"
#include "store/article_store.h"
#include "base/site.h"
#include "base/message.h"
#include "view/line_geometry.h"
#include "view/selection.h"
#include "view/text_view.h"
#include "view/wheel_steps_win32.h"

namespace {

const wchar_t* kGeometryClass = L"KelvarTestGeometry";
const DWORD kStyle = WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

MemoryRegistry g_registry;
std::vector<uint32_t> g_paints;
std::vector<MessageRequest> g_messages;
std::vector<unsigned> g_commands;
WNDPROC g_recordedProc = nullptr;
bool g_quitSeen = false;

void RecordPaint(uint32_t flags) {
    g_paints.push_back(flags);
}
int g_messageAnswer = kMessageOk;
int RecordMessage(const MessageRequest& m) {
    g_messages.push_back(m);
    return g_messageAnswer;
}

// The reader window under test; the geometry windows are created with it.
ReaderWindow g_reader;

// Ends the Choose Section dialog that command 119 opens, once it is up.
int g_sectionDialogs = 0;
void CALLBACK CancelSectionDialog(HWND, UINT, UINT_PTR, DWORD) {
    SectionDialogState* s = g_reader.sectionDialog;
    if (!s || !s->window || !IsWindowVisible(s->window)) return;
    ++g_sectionDialogs;
    PostMessageW(s->window, WM_COMMAND, IDCANCEL, 0);
}

// The search dialog seen over the reader window, closed at once.
HWND g_searchDialog = nullptr;
HWND g_searchDialogOwner = nullptr;
void CALLBACK CancelSearchDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", L"Kelvar (Ostrani)");
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    g_searchDialog = dialog;
    g_searchDialogOwner = GetWindow(dialog, GW_OWNER);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

void ResetReader() {
    g_reader = ReaderWindow{};
    ResetSession(&g_reader.session);
    // The panes move apart unless a test turns following on.
    g_reader.session.flags |= kFlagNoFollow;
    g_reader.paintObserver = RecordPaint;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            g_quitSeen = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A main window whose toolbar is a plain 26-pixel strip, so the layout can be
// checked against fixed numbers whatever height the platform's toolbar has.
LRESULT CALLBACK GeometryProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CREATE) {
        g_reader.mainWindow = w;
        g_reader.toolbar = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 800, 26, w,
                                           nullptr, GetModuleHandleW(nullptr), nullptr);
        CreatePanes(g_reader);
        SyncReverseCheck(g_reader, kMenuCheckSet);
        SyncFollowCheck(g_reader, kMenuCheckSet);
        return 0;
    }
    return ReaderWindowProc(w, m, wp, lp);
}

// Subclass that records the commands a window receives.
LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) g_commands.push_back(LOWORD(wp));
    return CallWindowProcW(g_recordedProc, w, m, wp, lp);
}

RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int ScrollPos(HWND bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS | SIF_RANGE;
    GetScrollInfo(bar, SB_CTL, &si);
    return si.nPos;
}

int ScrollMax(HWND bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS | SIF_RANGE;
    GetScrollInfo(bar, SB_CTL, &si);
    return si.nMax;
}

bool Checked(HWND w, unsigned id) {
    UINT s = GetMenuState(GetMenu(w), id, MF_BYCOMMAND);
    return s != static_cast<UINT>(-1) && (s & MF_CHECKED);
}

class AppWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = GeometryProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszMenuName = MAKEINTRESOURCEW(IDR_READER_MENU);
        wc.lpszClassName = kGeometryClass;
        RegisterClassExW(&wc);
        RegisterReaderClass(GetModuleHandleW(nullptr), kReaderClassName);
    }

    void SetUp() override {
        ResetReader();
        g_registry.Clear();
        SetSettingsBackend(&g_registry);
        SetMessageSink(RecordMessage);
        g_paints.clear();
        g_messages.clear();
        g_commands.clear();
        g_quitSeen = false;
        g_messageAnswer = kMessageOk;
        g_sectionDialogs = 0;
        g_reader.instance = GetModuleHandleW(nullptr);
        g_reader.session.lesson = 1;
        const char16_t face[] = u"DejaVu Sans";
        for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) g_reader.session.font.faceName[i] = face[i];
    }

    void TearDown() override {
        if (window_) Close();
        SetMessageSink(nullptr);
        SetSettingsBackend(nullptr);
        ResetReader();
    }

    // A window with a client of width x height, shown and painted.
    HWND Open(int width, int height, const wchar_t* cls = kGeometryClass) {
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, kStyle, TRUE, WS_EX_WINDOWEDGE);
        window_ = CreateWindowExW(WS_EX_WINDOWEDGE, cls, kReaderClassName, kStyle, 20, 20, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), &g_reader);
        if (!window_) return nullptr;
        // The frame the platform really gave the window decides the outer size.
        RECT outer, client;
        GetWindowRect(window_, &outer);
        GetClientRect(window_, &client);
        SetWindowPos(window_, nullptr, 0, 0, (outer.right - outer.left) + width - client.right,
                     (outer.bottom - outer.top) + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        Pump();
        RECT c;
        GetClientRect(window_, &c);
        EXPECT_EQ(c.right, width);
        EXPECT_EQ(c.bottom, height);
        g_paints.clear();
        return window_;
    }

    void Close() {
        DestroyWindow(window_);
        window_ = nullptr;
        Pump();
    }

    TextView* upper() { return g_reader.session.upperView; }
    TextView* lower() { return g_reader.session.lowerView; }
    LRESULT Key(WPARAM vk) { return SendMessageW(window_, WM_KEYDOWN, vk, 0); }
    LRESULT Scroll(HWND bar, int code, int pos = 0) {
        return SendMessageW(window_, WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar));
    }
    void Wheel(int delta, int clientX, int clientY) {
        POINT p{clientX, clientY};
        ClientToScreen(window_, &p);
        SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(p.x, p.y));
    }
    // A click: press and release, then the page turn it waits to make once no
    // second click came, run at once; the next click is no double click.
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
        SendMessageW(window_, WM_TIMER, kClickTurnTimer, 0);
        g_reader.mouse.lastPressTime = GetTickCount() - 10 * GetDoubleClickTime();
    }
    void Press(int x, int y) { SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Release(int x, int y) { SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void Move(int x, int y) { SendMessageW(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(window_);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        return c;
    }

    HWND window_ = nullptr;
};

// --- resources ---

TEST_F(AppWindow, MenuIsAsTabled) {
    struct Item {
        const wchar_t* text;  // null: separator
        UINT id;
    };
    const std::vector<std::vector<Item>> menus = {
        {{L"&About", 40004},
         {L"Check For &Updates", 129},
         {L"&Choose Article\bCtrl+D", 119},
         {nullptr, 0},
         {L"F&ont\bCtrl+F", 40006},
         {L"Re&verse", 122},
         {nullptr, 0},
         {L"&Copy\bCtrl+C", 40007},
         {L"Copy &Without Points\bCtrl+Shift+C", 40011},
         {L"&Append to ClipBoard\bCtrl+E", 40009},
         {L"&Print\bCtrl+P", 40008},
         {L"E&xit\bCtrl+Q", 40005}},
        {{L"&Index\bCtrl+D", 119},
         {L"&Bookmark", 123},
         {L"&Previous Article\bLeft", 110},
         {L"&Next Article\bRight", 109},
         {L"Bac&k\bAlt+Left", 40015},
         {L"&Forward\bAlt+Right", 40016},
         {L"&Commentary Follows Text", 40014},
         {nullptr, 0},
         {L"&Search\bAlt+F3", 116},
         {L"Search A&gain\bF3", 117},
         {L"Find &All\bShift+F3", 40010}},
        {{L"1/&4 Screen", 414},
         {L"1/&3 Screen", 413},
         {L"1/&2 Screen", 412},
         {L"2/3 Screen", 423},
         {L"3/4 Screen", 434},
         {L"&Minimal", 401}},
    };
    const wchar_t* titles[] = {L"&File", L"&Go", L"&Bottom"};
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_READER_MENU));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    for (int m = 0; m < 3; ++m) {
        wchar_t text[64];
        GetMenuStringW(bar, m, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, titles[m]);
        HMENU popup = GetSubMenu(bar, m);
        ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(menus[m].size())) << m;
        for (size_t i = 0; i < menus[m].size(); ++i) {
            const Item& want = menus[m][i];
            UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
            if (!want.text) {
                EXPECT_TRUE(state & MF_SEPARATOR) << m << "/" << i;
                continue;
            }
            GetMenuStringW(popup, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            EXPECT_STREQ(text, want.text);
            EXPECT_EQ(GetMenuItemID(popup, static_cast<int>(i)), want.id) << want.text;
        }
    }
    DestroyMenu(bar);
}

// The pane menu a right click opens.
TEST_F(AppWindow, PaneMenuIsAsTabled) {
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_PANE_MENU));
    ASSERT_NE(bar, nullptr);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    const UINT want[] = {IDM_COPY, IDM_COPY_WITHOUT_POINTS, 0, IDM_SELECT_PARAGRAPH, IDM_SELECT_ALL, 0,
                         IDM_BOOKMARK, IDM_PRINT};
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(sizeof want / sizeof want[0]));
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        EXPECT_EQ(GetMenuItemID(popup, i), want[i]) << i;  // a separator has id 0
    DestroyMenu(bar);
}

TEST_F(AppWindow, AcceleratorTable) {
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_READER_ACCEL));
    ASSERT_NE(table, nullptr);
    ACCEL entries[16];
    int n = CopyAcceleratorTableW(table, entries, 16);
    struct Want {
        BYTE mods;
        WORD key;
        WORD cmd;
    } want[] = {
        {FCONTROL, 'F', 40006}, {FALT, VK_F3, 116},     {0, VK_F3, 117},      {FCONTROL, 'P', 40008},
        {FCONTROL, 'C', 40007}, {FCONTROL | FSHIFT, 'C', 40011}, {FCONTROL, 'E', 40009}, {FCONTROL, 'D', 119}, {FCONTROL, 'Q', 40005},
        {FCONTROL, 'N', 109},   {FCONTROL, 'W', 116},   {FCONTROL, 'A', 117},  {FSHIFT, VK_F3, 40010},
        {FALT, VK_LEFT, 40015}, {FALT, VK_RIGHT, 40016},
    };
    ASSERT_EQ(n, 15);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(entries[i].fVirt & ~0x80, FVIRTKEY | FNOINVERT | want[i].mods) << i;
        EXPECT_EQ(entries[i].key, want[i].key) << i;
        EXPECT_EQ(entries[i].cmd, want[i].cmd) << i;
    }
    DestroyAcceleratorTable(table);
}

// --- start-up ---

BOOL PlayWindows98(OSVERSIONINFOA* info) {
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 10;
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    return TRUE;
}

TEST_F(AppWindow, RefusesThe95Family) {
    SetVersionSource(PlayWindows98);
    g_registry.PutDword(u"software\\Halvenet", u"SurroundingGutter", 3);
    int code = ReaderMain(GetModuleHandleW(nullptr), SW_SHOW);
    SetVersionSource(nullptr);
    EXPECT_EQ(code, -1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text,
              u"This Application does NOT run on:\n\n\tWINDOWS 95\n\tWINDOWS 98\n\tWINDOWS ME\n");
    EXPECT_EQ(g_messages[0].caption, SiteAddress());
    EXPECT_EQ(g_messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(g_messages[0].owner, nullptr);
    EXPECT_EQ(FindWindowW(kReaderClassName, kReaderClassName), nullptr);
}

TEST_F(AppWindow, StartReaderBuildsTheWindowFromSettings) {
    const char16_t* key = u"Software\\Halvenet\\Kelvar (Ostrani)";
    g_registry.PutString(key, u"FontName", u"DejaVu Sans");
    g_registry.PutDword(key, u"Lesson", 7);
    g_registry.PutDword(key, u"BottomSection", 10);  // no fraction: the default
    g_registry.PutDword(key, u"Flags", kDefaultFlags | kFlagReverse);
    ResetReader();
    g_reader.instance = GetModuleHandleW(nullptr);
    window_ = StartReader(g_reader, SW_SHOWNORMAL);
    ASSERT_NE(window_, nullptr);
    Pump();
    wchar_t text[64];
    GetWindowTextW(window_, text, 64);
    EXPECT_STREQ(text, L"Kelvar (Ostrani)");
    GetClassNameW(window_, text, 64);
    EXPECT_STREQ(text, L"Kelvar (Ostrani)");
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_EQ(g_reader.mainWindow, window_);
    EXPECT_EQ(g_reader.session.lesson, 7);
    ASSERT_NE(upper(), nullptr);
    ASSERT_NE(lower(), nullptr);
    EXPECT_NE(upper()->text, nullptr);
    EXPECT_NE(lower()->text, nullptr);
    EXPECT_EQ(g_reader.session.bottomSection, 12);
    EXPECT_TRUE(Checked(window_, 412));
    EXPECT_TRUE(Checked(window_, IDM_REVERSE));
    // The toolbar: six enabled push buttons in the given order.
    HWND toolbar = static_cast<HWND>(g_reader.toolbar);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(GetDlgCtrlID(toolbar), 1);
    ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 6);
    const int commands[] = {110, 119, 109, 40006, 116, 117};
    for (int i = 0; i < 6; ++i) {
        TBBUTTON b{};
        SendMessageW(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(b.idCommand, commands[i]);
        EXPECT_EQ(b.iBitmap, i);
        EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
        EXPECT_EQ(b.fsStyle, TBSTYLE_BUTTON);
    }
    // Each button tips its menu item's name and key.
    EXPECT_TRUE(GetWindowLongW(toolbar, GWL_STYLE) & TBSTYLE_TOOLTIPS);
    EXPECT_NE(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0), 0);
    const wchar_t* tips[] = {L"Previous Article (Left)", L"Choose Article (Ctrl+D)", L"Next Article (Right)",
                             L"Font (Ctrl+F)",           L"Search (Alt+F3)",         L"Search Again (F3)"};
    for (int i = 0; i < 6; ++i) {
        NMTTDISPINFOW tip{};
        tip.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0));
        tip.hdr.idFrom = commands[i];
        tip.hdr.code = TTN_GETDISPINFOW;
        SendMessageW(window_, WM_NOTIFY, IDC_READER_TOOLBAR, reinterpret_cast<LPARAM>(&tip));
        ASSERT_NE(tip.lpszText, nullptr) << i;
        EXPECT_STREQ(tip.lpszText, tips[i]);
    }
    // The toolbar in the button face, not the window's white.
    RedrawWindow(toolbar, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    RECT strip{};
    GetClientRect(toolbar, &strip);
    HDC toolbarDc = GetDC(toolbar);
    EXPECT_EQ(GetPixel(toolbarDc, strip.right - 4, strip.bottom / 2), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(toolbar, toolbarDc);
    // A click on the third button is Next Article.
    RECT r{};
    SendMessageW(toolbar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(toolbar, WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(g_reader.session.lesson, 9);
    // Closing saves through the settings store.
    Close();
    const MemoryRegistry::Value* lesson = g_registry.Find(key, u"Lesson");
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->data[0], 9);
    EXPECT_NE(g_registry.Find(key, u"Width"), nullptr);
    EXPECT_TRUE(g_reader.session.quitting);
}

// Other GUI test programs share the display and may take the foreground at
// any moment: a foreground case passes when one of a few tries shows it.
template <class Try>
bool InSomeTry(Try attempt) {
    for (int i = 0; i < 8; ++i) {
        if (attempt()) return true;
        Sleep(100);
        Pump();
    }
    return false;
}

TEST_F(AppWindow, SecondCopyHandsOver) {
    ASSERT_NE(Open(500, 400, kReaderClassName), nullptr);
    g_recordedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc)));
    const UINT_PTR closer = SetTimer(nullptr, 0, 50, CancelSectionDialog);
    // In the foreground: command 119, synchronously (its dialog is closed by the timer).
    EXPECT_TRUE(InSomeTry([&] {
        g_commands.clear();
        SetForegroundWindow(window_);
        if (GetForegroundWindow() != window_) return false;
        return StartReader(g_reader, SW_SHOW) == nullptr && g_commands == std::vector<unsigned>{119};
    }));
    // Another window in front: ours is brought forward, no command.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(InSomeTry([&] {
        g_commands.clear();
        SetForegroundWindow(other);
        if (GetForegroundWindow() != other) return false;
        return StartReader(g_reader, SW_SHOW) == nullptr && g_commands.empty() && GetForegroundWindow() == window_;
    }));
    // One of its own windows in front: neither.
    HWND owned = CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, window_,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(InSomeTry([&] {
        g_commands.clear();
        SetForegroundWindow(owned);
        if (GetForegroundWindow() != owned) return false;
        return StartReader(g_reader, SW_SHOW) == nullptr && g_commands.empty() && GetForegroundWindow() == owned;
    }));
    DestroyWindow(owned);
    DestroyWindow(other);
    KillTimer(nullptr, closer);
    EXPECT_GE(g_sectionDialogs, 1);
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_recordedProc));
}

// --- pane layout ---

TEST_F(AppWindow, WorkedExampleGeometry) {
    ASSERT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    ASSERT_NE(Open(800, 600), nullptr);
    ASSERT_NE(upper(), nullptr);
    ASSERT_NE(lower(), nullptr);
    EXPECT_EQ(upper()->left, 10);
    EXPECT_EQ(upper()->top, 35);
    EXPECT_EQ(upper()->width, 763);
    EXPECT_EQ(upper()->height, 275);
    EXPECT_EQ(g_reader.panes.bandTop, 312);
    EXPECT_EQ(lower()->left, 10);
    EXPECT_EQ(lower()->top, 317);
    EXPECT_EQ(lower()->width, 763);
    EXPECT_EQ(lower()->height, 277);
    RECT ub = ChildRect(UpperBar(g_reader));
    RECT lb = ChildRect(LowerBar(g_reader));
    EXPECT_EQ(ub.left, 783);
    EXPECT_EQ(ub.top, 26);
    EXPECT_EQ(ub.right - ub.left, 17);
    EXPECT_EQ(ub.bottom - ub.top, 286);
    EXPECT_EQ(lb.left, 783);
    EXPECT_EQ(lb.top, 314);
    EXPECT_EQ(lb.right - lb.left, 17);
    EXPECT_EQ(lb.bottom - lb.top, 286);
    wchar_t name[16];
    GetWindowTextW(LowerBar(g_reader), name, 16);
    EXPECT_STREQ(name, L"Top");
    GetWindowTextW(UpperBar(g_reader), name, 16);
    EXPECT_STREQ(name, L"Bottom");
    EXPECT_EQ(GetWindowLongW(UpperBar(g_reader), GWL_STYLE) & 0xFFFF000F, 0x50000003);
    // The band is two green rows across the client; the lower section is
    // filled near-white, the upper pane's margin is white.
    RepaintPanes(g_reader, 0x3FF);
    EXPECT_EQ(Pixel(2, 312), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(790, 313), RGB(0, 128, 0));
    EXPECT_NE(Pixel(2, 311), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(2, 314), RGB(248, 255, 255));
    EXPECT_EQ(Pixel(2, 590), RGB(248, 255, 255));
    EXPECT_EQ(Pixel(2, 200), RGB(255, 255, 255));
}

TEST_F(AppWindow, MinimiseAndRestoreKeepTheLayout) {
    ASSERT_NE(Open(800, 600), nullptr);
    ShowWindow(window_, SW_MINIMIZE);
    Pump();
    // A 0 x 0 client leaves both panes their sizes.
    EXPECT_EQ(upper()->width, 763);
    EXPECT_EQ(upper()->height, 275);
    EXPECT_EQ(lower()->height, 277);
    ShowWindow(window_, SW_RESTORE);
    Pump();
    EXPECT_EQ(upper()->height, 275);
    EXPECT_EQ(lower()->top, 317);
    RECT lb = ChildRect(LowerBar(g_reader));
    EXPECT_EQ(lb.top, 314);
    EXPECT_EQ(lb.bottom - lb.top, 286);
}

TEST_F(AppWindow, BottomMenuFractions) {
    ASSERT_NE(Open(800, 600), nullptr);
    EXPECT_TRUE(Checked(window_, 412));
    EXPECT_EQ(HandleCommand(g_reader, 401), 0);
    EXPECT_EQ(g_reader.session.bottomSection, 1);
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x3FF});
    EXPECT_TRUE(Checked(window_, 401));
    EXPECT_FALSE(Checked(window_, 412));
    // Minimal: the upper pane takes the height, the lower keeps its old one.
    EXPECT_EQ(upper()->height, 552);
    EXPECT_EQ(g_reader.panes.bandTop, 589);
    EXPECT_EQ(lower()->top, 594);
    EXPECT_EQ(lower()->height, 277);
    RECT lb = ChildRect(LowerBar(g_reader));
    EXPECT_EQ(lb.top, 591);
    EXPECT_EQ(lb.bottom - lb.top, 286);
    // Neither the lower pane nor its bar shows: below the band the window
    // is white, and the wheel there moves nothing.
    EXPECT_FALSE(IsWindowVisible(LowerBar(g_reader)));
    UpdateWindow(window_);
    RECT client{};
    GetClientRect(window_, &client);
    for (int y = g_reader.panes.bandTop + 2; y < client.bottom; ++y)
        for (int x = 0; x < client.right; x += 7) ASSERT_EQ(Pixel(x, y), RGB(255, 255, 255)) << x << "," << y;
    Wheel(-120, lower()->left + 20, g_reader.panes.bandTop + 4);
    EXPECT_EQ(lower()->firstRow, 0);
    EXPECT_EQ(CurrentPaneView(g_reader.session), upper());
    // The same item again changes nothing.
    g_paints.clear();
    EXPECT_EQ(HandleCommand(g_reader, 401), 0);
    EXPECT_TRUE(g_paints.empty());
    struct Case {
        unsigned command;
        int lowerHeight;
    } cases[] = {{414, 138}, {413, 184}, {423, 369}, {434, 415}, {412, 277}};
    for (const Case& c : cases) {
        EXPECT_EQ(HandleCommand(g_reader, c.command), 0);
        EXPECT_EQ(lower()->height, c.lowerHeight) << c.command;
        EXPECT_TRUE(Checked(window_, c.command));
        EXPECT_TRUE(IsWindowVisible(LowerBar(g_reader))) << c.command;
    }
    // The lower pane made current goes back to the upper one at Minimal.
    MakePaneCurrent(g_reader, lower());
    HandleCommand(g_reader, 401);
    EXPECT_EQ(g_reader.session.currentView, upper());
    EXPECT_EQ(CurrentBar(g_reader), UpperBar(g_reader));
}

// --- keys, scroll bars, wheel ---

TEST_F(AppWindow, KeysMoveTheCurrentPane) {
    ASSERT_NE(Open(320, 300), nullptr);
    TextView* v = upper();
    int page = v->paintedRows - 1;
    ASSERT_GT(page, 1);
    ASSERT_GT(v->lastPageStart, 2 * page + 2) << "article 1 must be longer than two pages here";
    EXPECT_EQ(Key(VK_NEXT), 0);
    EXPECT_EQ(v->firstRow, page);
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x101});
    EXPECT_EQ(ScrollPos(UpperBar(g_reader)), page);
    EXPECT_EQ(ScrollMax(UpperBar(g_reader)), v->lastPageStart);
    Key(VK_DOWN);
    EXPECT_EQ(v->firstRow, page + 1);
    Key(VK_UP);
    Key(VK_PRIOR);
    EXPECT_EQ(v->firstRow, 0);
    Key(VK_END);
    EXPECT_EQ(v->firstRow, v->lastPageStart);
    // At the last page Down moves nothing and paints nothing; the bar is
    // still set.
    g_paints.clear();
    Key(VK_DOWN);
    EXPECT_EQ(v->firstRow, v->lastPageStart);
    EXPECT_TRUE(g_paints.empty());
    EXPECT_EQ(ScrollPos(UpperBar(g_reader)), v->lastPageStart);
    Key(VK_HOME);
    EXPECT_EQ(v->firstRow, 0);
    // Half pages in keyboard page mode 2.
    g_reader.session.flags = (g_reader.session.flags & ~0x00700000u) | 0x00200000u;
    int half = v->paintedRows / 2;
    Key(VK_NEXT);
    EXPECT_EQ(v->firstRow, half);
    EXPECT_EQ(Key('A'), 1);
    EXPECT_EQ(Key(VK_RETURN), 0);
    // Keys act on the lower pane once it is current.
    Scroll(LowerBar(g_reader), SB_ENDSCROLL);
    g_paints.clear();
    Key(VK_DOWN);
    EXPECT_EQ(lower()->firstRow, 1);
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x102});
    EXPECT_EQ(ScrollPos(LowerBar(g_reader)), 1);
}

TEST_F(AppWindow, ScrollBarRequests) {
    ASSERT_NE(Open(500, 300), nullptr);
    TextView* v = lower();
    ASSERT_GT(v->lastPageStart, 10);
    EXPECT_EQ(Scroll(LowerBar(g_reader), SB_LINEDOWN), 1);
    EXPECT_EQ(v->firstRow, 1);
    EXPECT_EQ(g_reader.session.currentView, v);
    EXPECT_EQ(CurrentBar(g_reader), LowerBar(g_reader));
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x003});
    EXPECT_EQ(ScrollPos(LowerBar(g_reader)), 1);
    Scroll(LowerBar(g_reader), SB_THUMBTRACK, 6);
    EXPECT_EQ(v->firstRow, 6);
    int painted = v->paintedRows;  // the page is what the last paint covered
    Scroll(LowerBar(g_reader), SB_PAGEUP);
    EXPECT_EQ(v->firstRow, painted - 1 >= 6 ? 0 : 6 - (painted - 1));
    Scroll(LowerBar(g_reader), SB_BOTTOM);
    EXPECT_EQ(v->firstRow, v->lastPageStart);
    EXPECT_EQ(ScrollPos(LowerBar(g_reader)), v->lastPageStart);
    Scroll(LowerBar(g_reader), SB_TOP);
    EXPECT_EQ(v->firstRow, 0);
    g_paints.clear();
    Scroll(LowerBar(g_reader), SB_ENDSCROLL);
    EXPECT_TRUE(g_paints.empty());
    // The upper bar, and a WM_VSCROLL sent to a bar itself, which it passes
    // on to the main window.
    EXPECT_EQ(SendMessageW(UpperBar(g_reader), WM_VSCROLL, SB_LINEDOWN, 0), 0);
    EXPECT_EQ(upper()->firstRow, 1);
    EXPECT_EQ(g_reader.session.currentView, upper());
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x101});
    // With the Flags low byte below 64 the bars stay where they are.
    g_reader.session.flags &= ~0xFFu;
    Scroll(UpperBar(g_reader), SB_LINEDOWN);
    EXPECT_EQ(upper()->firstRow, 2);
    EXPECT_EQ(ScrollPos(UpperBar(g_reader)), 1);
}

// A notch moves the system's lines a notch; parts of a notch add up.
TEST_F(AppWindow, WheelScrollsThePaneUnderThePointer) {
    const int lines = int(SystemWheelLines());
    ASSERT_GT(lines, 0);
    ASSERT_NE(Open(500, 300), nullptr);
    int lx = lower()->left + 20, ly = lower()->top + 5;
    Wheel(-120, lx, ly);
    EXPECT_EQ(lower()->firstRow, lines);
    EXPECT_EQ(g_reader.session.currentView, lower());
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x102});
    Wheel(120, lx, ly);
    EXPECT_EQ(lower()->firstRow, 0);
    // A touchpad's small deltas: four of 30 are a notch.
    for (int i = 0; i < 4; ++i) Wheel(-30, lx, ly);
    EXPECT_EQ(lower()->firstRow, lines);
    EXPECT_EQ(ScrollPos(LowerBar(g_reader)), lines);
    // Less than a line, and a point on neither pane, move nothing.
    g_paints.clear();
    Wheel(-120 / (2 * lines), lx, ly);
    Wheel(-120, 250, 3);
    EXPECT_EQ(lower()->firstRow, lines);
    EXPECT_TRUE(g_paints.empty());
    Wheel(120 / (2 * lines), lx, ly);  // the half line back is dropped with the turn
    Wheel(-120, upper()->left + 5, upper()->top + 5);
    EXPECT_EQ(upper()->firstRow, lines);
    EXPECT_EQ(g_reader.session.currentView, upper());
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x101});
}

// Ctrl with "+" or "=" (either keyboard) steps the size up, with "-" down,
// with 0 back to the size chosen in the font dialog; without Ctrl they are
// not the panes' keys.
TEST_F(AppWindow, CtrlPlusMinusAndZeroZoom) {
    g_reader.session.font.size = 12;
    g_reader.session.chosenFontSize = 12;
    ASSERT_NE(Open(500, 300), nullptr);
    auto ctrl = [](bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    };
    struct Step {
        WPARAM key;
        int32_t size;
    } steps[] = {{VK_OEM_PLUS, 14}, {VK_ADD, 16}, {VK_OEM_MINUS, 14}, {VK_SUBTRACT, 12},
                 {VK_SUBTRACT, 11}, {'0', 12},    {VK_ADD, 14},       {VK_NUMPAD0, 12}};
    ctrl(true);
    for (const Step& st : steps) {
        EXPECT_EQ(Key(st.key), 0) << st.key;
        EXPECT_EQ(g_reader.session.font.size, st.size) << st.key;
        EXPECT_EQ(upper()->font.size, st.size) << st.key;
    }
    ctrl(false);
    for (WPARAM key : {WPARAM(VK_OEM_PLUS), WPARAM(VK_SUBTRACT), WPARAM('0')}) {
        EXPECT_EQ(Key(key), 1) << key;
        EXPECT_EQ(g_reader.session.font.size, 12);
    }
    EXPECT_EQ(g_reader.session.chosenFontSize, 12);
}

// With Ctrl the wheel zooms through the offered sizes and scrolls nothing;
// each pane keeps its top line.
TEST_F(AppWindow, CtrlWheelZoomsKeepingEachPanesTopLine) {
    g_reader.session.font.size = 12;
    g_reader.session.chosenFontSize = 12;
    ASSERT_NE(Open(500, 300), nullptr);
    upper()->firstRow = 6;
    lower()->firstRow = 3;
    // The first code of each top line in reading order stays on the top line.
    const int upperTop = TopLineAnchor(upper()), lowerTop = TopLineAnchor(lower());
    ASSERT_GE(upperTop, 0);
    ASSERT_GE(lowerTop, 0);
    POINT p{upper()->left + 5, upper()->top + 5};
    ClientToScreen(window_, &p);
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(g_reader.session.font.size, 14);
    EXPECT_EQ(upper()->font.size, 14);
    EXPECT_EQ(lower()->font.size, 14);
    EXPECT_EQ(LineShowing(upper(), upperTop), TopLine(upper()));
    EXPECT_EQ(LineShowing(lower(), lowerTop), TopLine(lower()));
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x3FF});
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-240)), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(g_reader.session.font.size, 11);
    EXPECT_EQ(LineShowing(upper(), upperTop), TopLine(upper()));
    EXPECT_EQ(g_reader.session.chosenFontSize, 12);  // what Ctrl+0 goes back to
    // Halves of a notch add up to a step.
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 60), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(g_reader.session.font.size, 11);
    SendMessageW(window_, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 60), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(g_reader.session.font.size, 12);
}

TEST_F(AppWindow, ClicksScrollAndMakePanesCurrent) {
    ASSERT_NE(Open(500, 300), nullptr);
    TextView* u = upper();
    int page = u->paintedRows - 1;
    ASSERT_GT(u->lastPageStart, page + 1);
    // Default flags: click-to-scroll on, split along the height.
    Click(u->left + 5, u->top + u->height - 3);
    EXPECT_EQ(u->firstRow, page);
    EXPECT_EQ(ScrollPos(UpperBar(g_reader)), page);
    int back = u->paintedRows - 1;
    Click(u->left + 5, u->top + 3);
    EXPECT_EQ(u->firstRow, std::max(0, page - back));
    Key(VK_HOME);
    // The band belongs to the lower pane; the lower pane repaints with code 2.
    g_paints.clear();
    Click(100, g_reader.panes.bandTop);
    EXPECT_EQ(g_reader.session.currentView, lower());
    EXPECT_EQ(CurrentBar(g_reader), LowerBar(g_reader));
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x002});
    // Split along the width: the left half scrolls back.
    g_reader.session.flags &= ~kFlagClickVertical;
    page = u->paintedRows - 1;
    Click(u->left + u->width - 3, u->top + 3);
    EXPECT_EQ(u->firstRow, page);
    // Click-to-scroll off: only the pane becomes current.
    g_reader.session.flags &= ~kFlagClickScroll;
    Click(lower()->left + 5, lower()->top + 5);
    EXPECT_EQ(g_reader.session.currentView, lower());
    EXPECT_EQ(lower()->firstRow, 0);
    Click(u->left + u->width - 3, u->top + 3);
    EXPECT_EQ(g_reader.session.currentView, upper());
    EXPECT_EQ(u->firstRow, page);
    // Below the lower pane, in the bottom gutter: nothing.
    g_reader.session.flags |= kFlagClickScroll;
    Click(lower()->left + 5, lower()->top + lower()->height + 2);
    EXPECT_EQ(g_reader.session.currentView, upper());
}

// A drag selects and turns no page; a double click selects a word and its
// first click's page turn is dropped; a right click turns none; Esc clears.
TEST_F(AppWindow, SelectingTurnsNoPage) {
    ASSERT_NE(Open(500, 300), nullptr);
    TextView* u = upper();
    const int x = u->left + u->width - 4, y = u->top + u->height / 2;
    Press(x, y);
    Move(x - 40, y + 30);
    Move(u->left + 4, y + 30);
    Release(u->left + 4, y + 30);
    SendMessageW(window_, WM_TIMER, kClickTurnTimer, 0);
    EXPECT_TRUE(HasSelection(u));
    EXPECT_EQ(u->firstRow, 0);
    HandleCommand(g_reader, IDM_SELECT_ALL);
    EXPECT_TRUE(HasSelection(u));
    Key(VK_ESCAPE);
    EXPECT_FALSE(HasSelection(u));
    g_reader.mouse.lastPressTime = GetTickCount() - 10 * GetDoubleClickTime();
    // Two presses at one place within the double-click time.
    Press(x, y);
    Release(x, y);
    EXPECT_TRUE(g_reader.mouse.turnPending);
    Press(x, y);
    Release(x, y);
    EXPECT_FALSE(g_reader.mouse.turnPending);
    SendMessageW(window_, WM_TIMER, kClickTurnTimer, 0);
    EXPECT_EQ(u->firstRow, 0);
    g_reader.mouse.lastPressTime = GetTickCount() - 10 * GetDoubleClickTime();
    // (Its release would open the pane menu, whose loop waits for the user.)
    SendMessageW(window_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, u->top + u->height - 3));
    EXPECT_EQ(u->firstRow, 0);
    // A selection in one pane clears the other's.
    HandleCommand(g_reader, IDM_SELECT_ALL);
    ASSERT_TRUE(HasSelection(u));
    Click(lower()->left + 5, lower()->top + 5);
    EXPECT_FALSE(HasSelection(u));
}

// --- commands and navigation ---

// --- following, Back and Forward ---

TEST_F(AppWindow, TheCommentaryFollowsAndBackAndForwardGoOverJumps) {
    ReaderSession& s = g_reader.session;
    s.flags &= ~kFlagNoFollow;
    s.lesson = 7;
    ASSERT_NE(Open(600, 500), nullptr);
    EXPECT_TRUE(Checked(window_, IDM_FOLLOW));
    ASSERT_NE(s.links, nullptr);
    ASSERT_FALSE(s.links->links.empty());
    // Each page that brings another paragraph up brings its first comment
    // into the lower pane, painted with the upper one.
    int followed = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t before = TopRecord(upper(), s.upperBytes, nullptr);
        g_paints.clear();
        Key(VK_NEXT);
        const int32_t paragraph = TopRecord(upper(), s.upperBytes, nullptr);
        const CommentaryLink* link = FirstLinkAtOrBefore(*s.links, paragraph);
        if (!link || paragraph == before) continue;
        EXPECT_EQ(TopRecord(lower(), s.lowerBytes, nullptr), link->line) << i;
        EXPECT_EQ(lower()->markStart, link->line + 2);
        EXPECT_EQ(ScrollPos(LowerBar(g_reader)), lower()->firstRow);
        followed += g_paints == std::vector<uint32_t>{0x103};
    }
    EXPECT_GT(followed, 0);
    // A click on the quoted line on top of the lower pane brings its
    // paragraph to the top, and is a jump.
    const CommentaryLink* link = LinkOfQuotedLine(*s.links, TopLineOffset(lower()));
    ASSERT_NE(link, nullptr);
    ScrollTextView(upper(), 3, false, true);
    const Place beforeClick = HerePlace(s);
    Click(lower()->left + lower()->width / 2, lower()->top + 4);
    EXPECT_EQ(TopRecord(upper(), s.upperBytes, nullptr), link->paragraph);
    EXPECT_EQ(upper()->markStart, link->markStart);
    // An index jump, then back and forward by the mouse's buttons and the menu.
    const Place beforeJump = HerePlace(s);
    ASSERT_EQ(GoToArticle(s, 21), 0);
    const Place jumped = HerePlace(s);
    EXPECT_EQ(SendMessageW(window_, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 0), TRUE);
    EXPECT_TRUE(SamePlace(HerePlace(s), beforeJump));
    EXPECT_EQ(SendMessageW(window_, WM_APPCOMMAND, reinterpret_cast<WPARAM>(window_),
                           MAKELPARAM(0, APPCOMMAND_BROWSER_FORWARD)),
              TRUE);
    EXPECT_TRUE(SamePlace(HerePlace(s), jumped));
    EXPECT_EQ(HandleCommand(g_reader, IDM_BACK), 0);
    EXPECT_EQ(HandleCommand(g_reader, IDM_BACK), 0);
    EXPECT_TRUE(SamePlace(HerePlace(s), beforeClick));
    EXPECT_EQ(HandleCommand(g_reader, IDM_FORWARD), 0);
    EXPECT_TRUE(SamePlace(HerePlace(s), beforeJump));
    // Off: the mark goes, and a page leaves the lower pane where it is.
    EXPECT_EQ(HandleCommand(g_reader, IDM_FOLLOW), 0);
    EXPECT_FALSE(Checked(window_, IDM_FOLLOW));
    EXPECT_TRUE(s.flags & kFlagNoFollow);
    EXPECT_EQ(lower()->markEnd, 0);
    const uint16_t lowerRow = lower()->firstRow;
    MakePaneCurrent(g_reader, upper());
    g_paints.clear();
    Key(VK_NEXT);
    EXPECT_EQ(lower()->firstRow, lowerRow);
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x101});
    EXPECT_EQ(HandleCommand(g_reader, IDM_FOLLOW), 0);
    EXPECT_TRUE(Checked(window_, IDM_FOLLOW));
    EXPECT_FALSE(s.flags & kFlagNoFollow);
}

TEST_F(AppWindow, CommandsAndNavigation) {
    ASSERT_NE(Open(600, 400), nullptr);
    upper()->firstRow = 3;
    EXPECT_EQ(HandleCommand(g_reader, IDM_NEXT_ARTICLE), 0);
    EXPECT_EQ(g_reader.session.lesson, 3);
    EXPECT_EQ(upper()->firstRow, 0);
    EXPECT_EQ(lower()->firstRow, 0);
    EXPECT_EQ(ScrollPos(UpperBar(g_reader)), 0);
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x1FF});
    HandleCommand(g_reader, IDM_PREVIOUS_ARTICLE);
    HandleCommand(g_reader, IDM_PREVIOUS_ARTICLE);
    EXPECT_EQ(g_reader.session.lesson, 1049);
    EXPECT_EQ(Key(VK_RIGHT), 0);
    EXPECT_EQ(g_reader.session.lesson, 1);
    Key(VK_LEFT);
    EXPECT_EQ(g_reader.session.lesson, 1049);
    EXPECT_TRUE(g_messages.empty());
    // Reverse flips the mark and the Flags bit and repaints both panes.
    g_paints.clear();
    EXPECT_FALSE(Checked(window_, IDM_REVERSE));
    EXPECT_EQ(HandleCommand(g_reader, IDM_REVERSE), 0);
    EXPECT_TRUE(Checked(window_, IDM_REVERSE));
    EXPECT_TRUE(g_reader.session.flags & kFlagReverse);
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x1FF});
    HandleCommand(g_reader, IDM_REVERSE);
    EXPECT_FALSE(g_reader.session.flags & kFlagReverse);
    // Search opens the dialog over the window (closed here with Esc), and
    // so do Search Again and Find All while there is no search string.
    for (unsigned command : {IDM_SEARCH, IDM_SEARCH_AGAIN, IDM_FIND_ALL}) {
        g_searchDialog = nullptr;
        g_searchDialogOwner = nullptr;
        SetTimer(nullptr, 0, 50, CancelSearchDialog);
        EXPECT_EQ(HandleCommand(g_reader, command), 0);
        EXPECT_NE(g_searchDialog, nullptr) << command;
        EXPECT_EQ(g_searchDialogOwner, window_) << command;
        EXPECT_EQ(g_reader.session.searchString[0], 0) << command;
    }
    // Copy puts the current pane on the clipboard (RTF in Unicode mode).
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    EXPECT_EQ(HandleCommand(g_reader, IDM_COPY), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(L"Rich Text Format")));
    // Commands the reader does not know are not handled.
    for (unsigned c : {1u, 4242u}) EXPECT_EQ(HandleCommand(g_reader, c), 1) << c;
    // Exit destroys the window and ends the run.
    HandleCommand(g_reader, IDM_EXIT);
    EXPECT_FALSE(IsWindow(window_));
    window_ = nullptr;
    EXPECT_TRUE(g_reader.session.quitting);
    Pump();
    EXPECT_TRUE(g_quitSeen);
}

// Search Again and Enter over the real text: a hit brings its pair into the
// panes and makes its pane current; a word found nowhere says so, owned by
// the window.
TEST_F(AppWindow, SearchAgainAndEnterRunTheStoredSearch) {
    g_reader.session.lesson = 7;
    ASSERT_NE(Open(800, 600), nullptr);
    AddBookmark(&g_reader.session.bookmarks, 9);
    EXPECT_FALSE(Checked(window_, IDM_BOOKMARK));
    // The heading's letters of chapter 9 in stored order: found there first,
    // as no earlier text holds the whole heading of another chapter.
    uint8_t* nine = LoadArticle(9, nullptr);
    ASSERT_NE(nine, nullptr);
    std::memset(g_reader.session.searchString, 0, sizeof g_reader.session.searchString);
    int n = 0;
    for (const uint8_t* c = nine + 2; *c && n < 33; ++c)
        if (*c < 0x15 || *c > 0x1F) g_reader.session.searchString[n++] = *c;
    PlainFree(nine);
    g_paints.clear();
    EXPECT_EQ(HandleCommand(g_reader, IDM_SEARCH_AGAIN), 0);
    EXPECT_EQ(g_reader.session.lesson, 9);
    EXPECT_EQ(g_reader.session.currentView, upper());
    EXPECT_NE(upper()->hitStart, 0);
    EXPECT_EQ(CurrentBar(g_reader), UpperBar(g_reader));
    EXPECT_FALSE(g_paints.empty());
    EXPECT_TRUE(g_messages.empty());
    // The Bookmark mark follows the hit's chapter.
    EXPECT_TRUE(Checked(window_, IDM_BOOKMARK));
    // Nothing anywhere: "Not Found!", nothing moves.
    std::memcpy(g_reader.session.searchString, "98765", 6);
    EXPECT_EQ(Key(VK_RETURN), 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, u"Not Found!");
    EXPECT_EQ(g_messages[0].caption, u"Kelvar (Ostrani)");
    EXPECT_EQ(g_messages[0].owner, window_);
    EXPECT_EQ(g_reader.session.lesson, 9);
    Close();
}

// Find All: the list of every hit, its keys, Enter showing a hit as Search
// Again shows one, Esc; a word found nowhere says "Not Found!".
TEST_F(AppWindow, FindAllListsEveryHitAndShowsThePickedOne) {
    g_reader.session.lesson = 1;
    ASSERT_NE(Open(800, 600), nullptr);
    // A word of chapter 3's heading, found in several articles.
    uint8_t* three = LoadArticle(3, nullptr);
    ASSERT_NE(three, nullptr);
    std::memset(g_reader.session.searchString, 0, sizeof g_reader.session.searchString);
    int n = 0;
    for (const uint8_t* c = three + 2; *c && *c != ' ' && n < 33; ++c)
        if (*c < 0x15 || *c > 0x1F) g_reader.session.searchString[n++] = *c;
    PlainFree(three);

    EXPECT_EQ(HandleCommand(g_reader, IDM_FIND_ALL), 0);
    const FindAllList& findAll = g_reader.findAll;
    HWND list = findAll.window;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetWindow(list, GW_OWNER), window_);
    const int rows = int(findAll.rows.size());
    ASSERT_GT(rows, 2);
    wchar_t title[64];
    GetWindowTextW(list, title, 64);
    EXPECT_EQ(std::wstring(title), L"Find All - " + std::to_wstring(rows) + L" hits");
    EXPECT_EQ(findAll.selected, 0);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(findAll.selected, 2);
    SendMessageW(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(findAll.selected, rows - 1);
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    SendMessageW(list, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_GT(findAll.selected, 0);
    SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
    // The wheel in small deltas: four of 30 are a notch (a low list shows
    // two rows, so there is room to scroll).
    SetWindowPos(list, nullptr, 0, 0, 400, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(findAll.top, 0);
    for (int i = 0; i < 4; ++i) SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-30)), 0);
    EXPECT_GT(findAll.top, 0);
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
    EXPECT_EQ(findAll.top, 0);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);

    g_paints.clear();
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    TextView* pane = CurrentPaneView(g_reader.session);
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->hitStart, 0);
    EXPECT_LT(pane->hitStart, pane->hitEnd);
    EXPECT_EQ(g_paints, std::vector<uint32_t>{0x1FF});  // one repaint, as Search Again's
    EXPECT_EQ(findAll.window, list);                    // stays open for the next pick
    Pump();
    // Again with the list open, in a 20-point font: the same window filled
    // afresh, its font remade at the screen's resolution (made without a dc
    // it would get no height).
    const int32_t size = g_reader.session.font.size;
    g_reader.session.font.size = 20;
    EXPECT_EQ(HandleCommand(g_reader, IDM_FIND_ALL), 0);
    g_reader.session.font.size = size;
    EXPECT_EQ(findAll.window, list);
    EXPECT_EQ(int(findAll.rows.size()), rows);
    EXPECT_EQ(findAll.selected, 0);
    LOGFONTW lf{};
    const FontCacheEntry* plain = findAll.view ? findAll.view->fontCache : nullptr;
    ASSERT_TRUE(plain && plain->font && GetObjectW(reinterpret_cast<HFONT>(plain->font), sizeof lf, &lf));
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(lf.lfHeight, -MulDiv(20, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    Pump();

    SendMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(findAll.window, nullptr);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_NE(g_registry.Find(u"Software\\Halvenet\\Kelvar (Ostrani)", u"FindAllWidth"), nullptr);

    std::memcpy(g_reader.session.searchString, "98765", 6);
    EXPECT_EQ(HandleCommand(g_reader, IDM_FIND_ALL), 0);
    EXPECT_EQ(findAll.window, nullptr);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, u"Not Found!");
    Close();
}

TEST_F(AppWindow, StoredArticle2000) {
    g_reader.session.lesson = 2000;
    ASSERT_NE(Open(600, 400), nullptr);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, u"Resource not found");
    EXPECT_EQ(g_messages[0].caption, u"Error");
    EXPECT_EQ(g_messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(g_messages[0].owner, window_);
    EXPECT_EQ(upper()->text, nullptr);
    EXPECT_EQ(lower()->text, nullptr);
    HandleCommand(g_reader, IDM_PREVIOUS_ARTICLE);
    EXPECT_EQ(g_reader.session.lesson, 1);
    EXPECT_NE(upper()->text, nullptr);
    EXPECT_NE(lower()->text, nullptr);
}

TEST_F(AppWindow, UpdateMenuCheckWritesTheWholeState) {
    ASSERT_NE(Open(600, 400), nullptr);
    HMENU menu = GetMenu(window_);
    EnableMenuItem(menu, IDM_BOOKMARK, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(UpdateMenuCheck(menu, kMenuCheckSet, IDM_BOOKMARK, 5), 1);
    UINT state = GetMenuState(menu, IDM_BOOKMARK, MF_BYCOMMAND);
    EXPECT_TRUE(state & MF_CHECKED);
    EXPECT_FALSE(state & MF_GRAYED);
    EXPECT_EQ(UpdateMenuCheck(menu, kMenuCheckToggle, IDM_BOOKMARK, 1), 0);
    EXPECT_FALSE(Checked(window_, IDM_BOOKMARK));
    EXPECT_EQ(UpdateMenuCheck(menu, kMenuCheckToggle, IDM_BOOKMARK, 0), 1);
    EXPECT_EQ(UpdateMenuCheck(menu, kMenuCheckSet, IDM_BOOKMARK, 0), 0);
    EXPECT_FALSE(Checked(window_, IDM_BOOKMARK));
}

TEST_F(AppWindow, MessagesAfterSaveAndQuitLeaveTheViewsAlone) {
    ASSERT_NE(Open(500, 300), nullptr);
    SaveSettingsAndQuit(g_reader);  // as a failing guarded allocation does
    ASSERT_TRUE(g_reader.session.quitting);
    ASSERT_EQ(upper(), nullptr);
    Key(VK_NEXT);
    Scroll(LowerBar(g_reader), SB_LINEDOWN);
    SendMessageW(LowerBar(g_reader), WM_VSCROLL, SB_LINEDOWN, 0);
    Wheel(-120, 100, 100);
    Click(100, 100);
    HandleCommand(g_reader, IDM_NEXT_ARTICLE);
    HandleCommand(g_reader, 412);
    SendMessageW(window_, WM_SIZE, 0, MAKELPARAM(300, 200));
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    RepaintPanes(g_reader, 0x3FF);
    EXPECT_EQ(g_reader.session.lesson, 1);
    EXPECT_TRUE(g_paints.empty());
    Close();
    EXPECT_TRUE(g_quitSeen);
}

// --- the index and bookmarks ---

TEST_F(AppWindow, BookmarkCommandItsMarkAndTheStoredList) {
    const char16_t* key = u"Software\\Halvenet\\Kelvar (Ostrani)";
    const uint8_t stored[] = {3, 0, 0, 0};
    g_registry.Put(key, u"Bookmarks", kRegBinary, stored, sizeof stored);
    g_registry.PutString(key, u"FontName", u"DejaVu Sans");
    g_registry.PutDword(key, u"Lesson", 3);
    ResetReader();
    g_reader.instance = GetModuleHandleW(nullptr);
    window_ = StartReader(g_reader, SW_SHOWNORMAL);
    ASSERT_NE(window_, nullptr);
    Pump();
    // Loaded with the settings; the mark set at creation and on every move.
    EXPECT_TRUE(Checked(window_, IDM_BOOKMARK));
    HandleCommand(g_reader, IDM_NEXT_ARTICLE);
    EXPECT_FALSE(Checked(window_, IDM_BOOKMARK));
    EXPECT_EQ(HandleCommand(g_reader, IDM_BOOKMARK), 0);  // bookmarks 5, no question
    EXPECT_TRUE(Checked(window_, IDM_BOOKMARK));
    EXPECT_TRUE(g_messages.empty());
    // No keeps it; Cancel removes it and asks no more in this run.
    g_messageAnswer = kMessageNo;
    HandleCommand(g_reader, IDM_BOOKMARK);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, u"Remove Bookmark?\n\nCancel - Don't ask again");
    EXPECT_EQ(g_messages[0].caption, u"Bookmark");
    EXPECT_EQ(g_messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(g_messages[0].owner, window_);
    EXPECT_TRUE(Checked(window_, IDM_BOOKMARK));
    g_messageAnswer = kMessageCancel;
    HandleCommand(g_reader, IDM_BOOKMARK);
    EXPECT_FALSE(Checked(window_, IDM_BOOKMARK));
    HandleCommand(g_reader, IDM_BOOKMARK);
    HandleCommand(g_reader, IDM_BOOKMARK);
    EXPECT_EQ(g_messages.size(), 2u);
    EXPECT_FALSE(Checked(window_, IDM_BOOKMARK));
    HandleCommand(g_reader, IDM_BOOKMARK);
    HandleCommand(g_reader, IDM_PREVIOUS_ARTICLE);
    EXPECT_TRUE(Checked(window_, IDM_BOOKMARK));
    // Written back whole at exit: 3, then 5.
    Close();
    const MemoryRegistry::Value* value = g_registry.Find(key, u"Bookmarks");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, kRegBinary);
    EXPECT_EQ(value->data, (std::vector<uint8_t>{3, 0, 5, 0, 0, 0}));
    EXPECT_EQ(g_reader.session.bookmarks.entries, nullptr);
}

// Inside the dialog: a second 119 does nothing; then a click on the
// bookmark line (the first chapter line of the tree).
int g_choiceTicks = 0;
bool g_openedTwice = false;
void CALLBACK ClickBookmarkLine(HWND, UINT, UINT_PTR, DWORD) {
    SectionDialogState* s = g_reader.sectionDialog;
    if (!s || !s->window || !IsWindowVisible(s->window) || ++g_choiceTicks != 2) return;
    HandleCommand(g_reader, IDM_CHOOSE_ARTICLE);
    g_openedTwice = g_reader.sectionDialog != s;
    const IndexLine& line = s->view->lines[1];
    PostMessageW(s->window, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(line.x + line.extent / 2, s->view->lines[0].height + line.height / 2));
}

TEST_F(AppWindow, ChooseArticleMovesToTheChapterClicked) {
    ASSERT_NE(Open(600, 400), nullptr);
    AddBookmark(&g_reader.session.bookmarks, 41);
    g_choiceTicks = 0;
    g_openedTwice = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, ClickBookmarkLine);
    g_paints.clear();
    EXPECT_EQ(HandleCommand(g_reader, IDM_CHOOSE_ARTICLE), 0);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(g_openedTwice);
    EXPECT_EQ(g_reader.session.lesson, 41);
    EXPECT_NE(std::find(g_paints.begin(), g_paints.end(), 0x1FFu), g_paints.end());
    EXPECT_EQ(g_reader.sectionDialog, nullptr);
    // Cancelled: nothing moves.
    const UINT_PTR closer = SetTimer(nullptr, 0, 50, CancelSectionDialog);
    HandleCommand(g_reader, IDM_CHOOSE_ARTICLE);
    KillTimer(nullptr, closer);
    EXPECT_EQ(g_reader.session.lesson, 41);
    EXPECT_EQ(g_sectionDialogs, 1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    InitCommonControls();
    return RUN_ALL_TESTS();
}
