#include "app/export_commands_win32.h"

#include "app/panes_win32.h"
#include "app/trace_win32.h"
#include "export/clipboard_text.h"
#include "export/clipboard_win32.h"
#include "export/print_win32.h"
#include "settings/reader_state.h"
#include "settings/settings_store.h"
#include "settings/site.h"
#include "view/text_view.h"

namespace {

DisplayMode ReaderDisplayMode() {
    const ReaderState& r = Reader();
    return DisplayMode{r.font.displayBase, (r.flags & kFlagReverse) != 0};
}

uint8_t* ReadPrintBytes(const char16_t* name, uint32_t* size) {
    return ReadSettingBytes(name, size);
}

// The printer chosen last in this run, offered when the registry has none.
PrintSession g_printSession;

}  // namespace

void CopyCurrentPane(HWND window, bool append) {
    TextView* view = CurrentPaneView();
    if (!view || !view->text) return;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    const int result =
        CopyPane(CopyRequest{window, view->text, ArticleExtent(view->text), ReaderDisplayMode()}, append);
    QueryPerformanceCounter(&t1);
    TraceMarker("copied %d in %d us", result,
                static_cast<int>((t1.QuadPart - t0.QuadPart) * 1000000 / f.QuadPart));
}

void PrintCurrentPane(HWND window) {
    TextView* view = CurrentPaneView();
    if (!view || !view->text) return;
    PrintRequest request{};
    request.owner = window;
    request.instance = static_cast<HINSTANCE>(Reader().instance);
    request.text = view->text;
    request.font = view->font;
    request.mode = ReaderDisplayMode();
    request.siteAddress = SiteAddress();
    request.settings =
        PrintSettingsAccess{ReadSettingInt, WriteSettingDword, ReadPrintBytes, WriteSettingBlock};
    request.session = &g_printSession;
    const PrintReport report = PrintPane(request);
    TraceMarker("printed %d pages, result %d", report.pages, report.result);
}
