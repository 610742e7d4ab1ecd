#include "app/export_commands_win32.h"

#include "app/trace_win32.h"
#include "base/site.h"
#include "export/clipboard_text.h"
#include "export/clipboard_win32.h"
#include "export/print_win32.h"
#include "settings/settings_store.h"
#include "view/text_view.h"

namespace {

uint8_t* ReadPrintBytes(const char16_t* name, uint32_t* size) {
    return ReadSettingBytes(name, size);
}

}  // namespace

void CopyCurrentPane(ReaderWindow& reader, bool append) {
    TextView* view = CurrentPaneView(reader.session);
    if (!view || !view->text) return;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    const CopyRequest request{reader.mainWindow, view->text, ArticleExtent(view->text), TextViewMode(view)};
    const int result = CopyPane(request, append);
    QueryPerformanceCounter(&t1);
    TraceMarker("copied %d in %d us", result,
                static_cast<int>((t1.QuadPart - t0.QuadPart) * 1000000 / f.QuadPart));
}

void PrintCurrentPane(ReaderWindow& reader) {
    TextView* view = CurrentPaneView(reader.session);
    if (!view || !view->text) return;
    PrintRequest request{};
    request.owner = reader.mainWindow;
    request.instance = reader.instance;
    request.text = view->text;
    request.font = view->font;
    request.mode = TextViewMode(view);
    request.siteAddress = SiteAddress();
    request.settings =
        PrintSettingsAccess{ReadSettingInt, WriteSettingDword, ReadPrintBytes, WriteSettingBlock};
    request.session = &reader.printSession;
    const PrintReport report = PrintPane(request);
    TraceMarker("printed %d pages, result %d", report.pages, report.result);
}
