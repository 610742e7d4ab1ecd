/*
 * Copies or prints what the current pane holds, taking the pane's view from the reader session and
 * doing nothing when there is no view or no text. Copying splits on the selection: selected text
 * is extracted and put on the clipboard here, while a whole article goes through CopyPane.
 * Printing gathers the view, the window and the settings access into one request. Both end with a
 * trace line giving the result.
 */
#include "app/export_commands_win32.h"

#include "app/trace_win32.h"
#include "base/alloc.h"
#include "base/site.h"
#include "export/clipboard_text.h"
#include "export/clipboard_win32.h"
#include "export/print_win32.h"
#include "export/selection_text.h"
#include "settings/settings_store.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

uint8_t* ReadPrintBytes(const char16_t* name, uint32_t* size) {
    return ReadSettingBytes(name, size);
}

// The selection's text, and its RTF in Unicode mode, to the clipboard.
int CopySelection(HWND owner, const TextView* view, bool append, bool withoutPoints) {
    uint32_t count = 0;
    char16_t* units =
        SelectionText(view->text, view->selection.from, view->selection.to, TextViewMode(view), &count);
    if (!units) return kCopyNoMemory;
    // The points go before the RTF body is built from the same units, so both clipboard forms lose
    // them.
    if (withoutPoints) StripPoints(units, count);
    uint32_t length = 0;
    char* body = ClipboardIsUnicode(TextViewMode(view)) ? SelectionRtfBody(units, &length) : nullptr;
    // Outside Unicode mode body stays null with length 0. Both buffers belong to this function and
    // are freed after the copy, whatever its result.
    const int result = CopyUnits(UnitsCopy{owner, units, body, length, TextViewMode(view)}, append);
    PlainFree(body);
    PlainFree(units);
    return result;
}

}  // namespace

void CopyCurrentPane(ReaderWindow& reader, bool append, bool withoutPoints) {
    TextView* view = CurrentPaneView(reader.session);
    if (!view || !view->text) return;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    int result;
    if (HasSelection(view)) {
        result = CopySelection(reader.mainWindow, view, append, withoutPoints);
    } else {
        CopyRequest request{reader.mainWindow, view->text, ArticleExtent(view->text), TextViewMode(view)};
        request.withoutPoints = withoutPoints;
        result = CopyPane(request, append);
    }
    QueryPerformanceCounter(&t1);
    // Multiplying before dividing keeps the part below a second: 25,000 ticks at 10,000,000 a
    // second give 2,500 us.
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
    // Passed by address, so the print session lives in the reader and outlasts this request.
    request.session = &reader.printSession;
    const PrintReport report = PrintPane(request);
    TraceMarker("printed %d pages, result %d", report.pages, report.result);
}
