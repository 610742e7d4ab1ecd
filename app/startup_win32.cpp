#include <windows.h>

#include <commctrl.h>

#include "app/navigation.h"
#include "app/pane_layout.h"
#include "app/panes_win32.h"
#include "app/reader_search_win32.h"
#include "app/reader_window_win32.h"
#include "app/startup_win32.h"
#include "app/trace_win32.h"
#include "dialogs/font_dialog_win32.h"
#include "resources/app_ids.h"
#include "resources/image_ids.h"
#include "settings/settings_store.h"
#include "settings/settings_win32.h"
#include "settings/stored_checks.h"
#include "base/site.h"
#include "base/message.h"

namespace {

VersionSource g_versionSource = nullptr;

BOOL PlatformVersion(OSVERSIONINFOA* info) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    return GetVersionExA(info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

// The NT family is platform id 2; 0 and 1 are Win32s and Windows 95/98/ME.
bool PlatformRefused() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    VersionSource source = g_versionSource ? g_versionSource : PlatformVersion;
    if (!source(&info)) return false;
    return info.dwPlatformId < VER_PLATFORM_WIN32_NT;
}

void CreateReaderToolbar(ReaderWindow& reader, HWND mainWindow) {
    static const struct {
        int image;
        int command;
    } kButtons[] = {
        {0, IDM_PREVIOUS_ARTICLE}, {1, IDM_CHOOSE_ARTICLE}, {2, IDM_NEXT_ARTICLE}, {3, IDM_FONT},
        {4, IDM_SEARCH},           {5, IDM_SEARCH_AGAIN},
    };
    TBBUTTON buttons[6] = {};
    for (int i = 0; i < 6; ++i) {
        buttons[i].iBitmap = kButtons[i].image;
        buttons[i].idCommand = kButtons[i].command;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = TBSTYLE_BUTTON;
    }
    reader.toolbar =
        CreateToolbarEx(mainWindow, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, IDC_READER_TOOLBAR, 6,
                        reader.instance, IDB_TOOLBAR, buttons, 6, 16, 16, 16, 16, sizeof(TBBUTTON));
}

// A menu item's text as a tip: "&Name\bKey" becomes "Name (Key)".
void TipFromMenuText(const wchar_t* item, wchar_t* out, size_t capacity) {
    size_t n = 0;
    bool key = false;
    for (const wchar_t* c = item; *c && n + 2 < capacity; ++c) {
        if (*c == L'&' && c[1] != L'&') continue;
        if (*c == L'&') ++c;  // "&&" is one "&"
        if ((*c == L'\b' || *c == L'\t') && !key) {
            key = true;
            for (const wchar_t* gap = L" ("; *gap && n + 2 < capacity; ++gap) out[n++] = *gap;
            continue;
        }
        out[n++] = *c;
    }
    if (key) out[n++] = L')';
    out[n] = 0;
}

void LoadMarkers(ReaderWindow& reader) {
    // A null instance would ask for the system's own bitmaps.
    HINSTANCE instance = reader.instance ? reader.instance : GetModuleHandleW(nullptr);
    for (int i = 0; i < kMarkerCount; ++i)
        reader.markers[i] = LoadBitmapW(instance, MAKEINTRESOURCEW(kFirstMarkerBitmap + i));
}

}  // namespace

void BeforeFirstPaint(ReaderWindow& reader) {
    if (reader.painted) return;
    // A test plants the failure this guards against: a run that ends before
    // its first paint, with nothing saved.
    wchar_t planted[32] = {};
    if (GetEnvironmentVariableW(L"KELVAR_PLANTED_FAILURE", planted, 32) > 0 &&
        lstrcmpW(planted, L"before-first-paint") == 0) {
        TraceMarker("planted failure");
        TerminateProcess(GetCurrentProcess(), kPlantedFailureExitCode);
    }
}

void AfterFirstPaint(ReaderWindow& reader) {
    if (reader.painted) return;
    reader.painted = true;
    WriteRunState(kRunPainted);
}

void SaveForEndOfSession(ReaderWindow& reader) {
    // The process ends after this returns; the views stay as they are, as a
    // command may still be using them.
    SaveWindowPlacement(reader.mainWindow);
    SaveBookmarks(reader.session.bookmarks, kBookmarkStore);
    SaveSettings(SessionSettings(reader.session));
}

void SetVersionSource(VersionSource source) {
    g_versionSource = source;
}

ATOM RegisterReaderClass(HINSTANCE instance, const wchar_t* className) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // No CS_HREDRAW | CS_VREDRAW: a resize paints the whole client at once
    // (LayoutPanes), and keeping the old picture until then means no frame
    // shows the window empty.
    wc.style = 0;
    wc.lpfnWndProc = ReaderWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_READER));
    wc.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_READER), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = MAKEINTRESOURCEW(IDR_READER_MENU);
    wc.lpszClassName = className;
    return RegisterClassExW(&wc);
}

bool ToolbarTip(ReaderWindow& reader, NMHDR* header) {
    if (!header || header->code != TTN_GETDISPINFOW || !reader.mainWindow) return false;
    auto* tip = reinterpret_cast<NMTTDISPINFOW*>(header);
    wchar_t item[80] = {};
    HMENU menu = GetMenu(reader.mainWindow);
    if (!menu || GetMenuStringW(menu, UINT(header->idFrom), item, 80, MF_BYCOMMAND) <= 0) return false;
    TipFromMenuText(item, tip->szText, sizeof tip->szText / sizeof tip->szText[0]);
    tip->lpszText = tip->szText;
    tip->hinst = nullptr;
    return true;
}

void CreateToolbarAndPanes(ReaderWindow& reader, HWND mainWindow) {
    reader.mainWindow = mainWindow;
    CreateReaderToolbar(reader, mainWindow);
    CreatePanes(reader);
}

HWND StartReader(ReaderWindow& reader, int showCommand) {
    HWND running = FindWindowW(kReaderClassName, kReaderClassName);
    if (running) {
        HWND foreground = GetForegroundWindow();
        HWND top = foreground;
        for (HWND parent = top ? GetParent(top) : nullptr; parent; parent = GetParent(parent)) top = parent;
        // The running copy opens its Choose Section dialog; we wait for it.
        if (running == foreground) SendMessageW(running, WM_COMMAND, IDM_CHOOSE_ARTICLE, 0);
        if (running != top) SetForegroundWindow(running);
        TraceMarker("handed over");
        return nullptr;
    }
    InitCommonControls();
    if (!reader.instance) reader.instance = GetModuleHandleW(nullptr);
    StoredSettings stored = LoadSettings();
    const bool fellBack = FallBackAfterUnfinishedRun(&stored);
    ApplySettings(&reader.session, stored);
    if (fellBack) {
        TraceMarker("unfinished run");
        MessageRequest box;
        box.text = kUnfinishedRunText;
        box.caption = u"Warning";
        box.icon = MessageIcon::Warning;
        ShowMessage(box);
    }
    LoadBookmarks(&reader.session.bookmarks, kBookmarkStore);
    LoadMarkers(reader);
    SetCurrentArticle(reader.session, 0);
    RegisterReaderClass(reader.instance, kReaderClassName);
    HWND window = CreateWindowExW(
        WS_EX_WINDOWEDGE, kReaderClassName, kReaderClassName,
        WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, reader.instance, &reader);
    if (!window) return nullptr;
    TraceMarker("window created");
    RestoreWindowPlacement(window, showCommand);
    UpdateWindow(window);
    if (reader.session.font.faceName[0] == 0 && !reader.session.quitting) {
        TraceMarker("font dialog");
        // Ctrl+0 goes back to the size chosen here, as after the menu's dialog.
        if (ShowFontDialog(window, &reader.session.font) == IDOK)
            reader.session.chosenFontSize = reader.session.font.size;
        // Applied whatever the dialog returned: a cancelled first run keeps
        // the empty face, and the dialog comes back at the next start.
        ApplyFontToPanes(reader);
    }
    return window;
}

WPARAM RunMessageLoop(HACCEL accelerators) {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
            TraceMarker("clock key %u %.3f", static_cast<unsigned>(msg.wParam), TraceClock());
        if (accelerators && TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
            // Wine's DefWindowProc saw Alt go down; without the key-up of the
            // eaten key it enters menu mode when Alt is released.
            if (msg.message == WM_SYSKEYDOWN)
                DefWindowProcW(msg.hwnd, WM_SYSKEYUP, msg.wParam, msg.lParam | 0xC0000000);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return msg.wParam;
}

int ReaderMain(HINSTANCE instance, int showCommand) {
    // Lives as long as the process: the window and the abort handler point at it.
    static ReaderWindow reader;
    reader = ReaderWindow{};
    ResetSession(&reader.session);
    reader.instance = instance;
    reader.startShowCommand = showCommand;
    TraceMarker("start");
    TraceMarker("clock start %.3f", TraceClock());
    if (PlatformRefused()) {
        TraceMarker("refused");
        MessageRequest box;
        box.text = u"This Application does NOT run on:\n\n\tWINDOWS 95\n\tWINDOWS 98\n\tWINDOWS ME\n";
        box.caption = SiteAddress();
        box.icon = MessageIcon::Error;
        ShowMessage(box);
        return kRefusedExitCode;
    }
    reader.session.gutter = ReadGutter();  // mended when unusable
    HWND window = StartReader(reader, showCommand);
    if (!window) return 0;
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_READER_ACCEL));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    TraceMarker("ready %ld %ld", static_cast<long>(origin.x), static_cast<long>(origin.y));
    // Worker threads fold the text for searching while the reader waits for
    // its first key: a search typed a moment later finds it folded.
    FoldCacheBeginFill(ReaderSearchCache(reader), reader.session.lesson + 1);
    return static_cast<int>(RunMessageLoop(accelerators));
}
