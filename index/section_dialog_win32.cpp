#include "index/section_dialog_win32.h"

#include <algorithm>

#include "base/alloc.h"
#include "index/index_focus.h"
#include "resources/dialog_ids.h"
#include "view/wheel_steps_win32.h"

namespace {

constexpr int kViewCapacity = 100;
constexpr int kRightInset = 5;  // the view stops short of the scroll bar

SectionDialogState* StateOf(HWND dialog) {
    return reinterpret_cast<SectionDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The client rectangle less a vertical scroll bar's width while the bar is
// hidden: once shown, the client area already leaves it out, so the tree's
// width does not change when the bar comes and goes.
RECT ClientArea(HWND dialog) {
    RECT r{};
    GetClientRect(dialog, &r);
    if (!(GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL)) r.right -= GetSystemMetrics(SM_CXVSCROLL);
    return r;
}

void UpdateBar(SectionDialogState* state) {
    if (!state->view) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = state->view->maxFirst;
    info.nPos = state->view->firstShown;
    SetScrollInfo(state->window, SB_VERT, &info, TRUE);
}

void FillClientWhite(HWND dialog, HDC dc) {
    RECT r{};
    GetClientRect(dialog, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// Brings the focus rectangle in step with the view: a paint of the tree
// since it was drawn wiped it; one drawn elsewhere is inverted back first.
void SyncFocus(SectionDialogState* state, HDC dc) {
    const IndexView* view = state->view;
    if (!view || !dc) return;
    if (view->paintSerial != state->focusPaint) {
        state->focusPaint = view->paintSerial;
        state->focusDrawn = false;
    }
    Rect box{};
    const bool wanted = FocusBox(view, &box);
    const RECT r{box.left, box.top, box.right, box.bottom};
    if (state->focusDrawn && (!wanted || !EqualRect(&r, &state->focusRect))) {
        DrawFocusRect(dc, &state->focusRect);
        state->focusDrawn = false;
    }
    if (wanted && !state->focusDrawn) {
        DrawFocusRect(dc, &r);
        state->focusRect = r;
        state->focusDrawn = true;
    }
}

// After anything that may have moved, scrolled or repainted the tree.
void Refresh(SectionDialogState* state) {
    UpdateBar(state);
    SyncFocus(state, state->dc);
}

void Scroll(SectionDialogState* state, int32_t delta) {
    ScrollIndex(state->view, delta, 1, true);
    Refresh(state);
}

void OnInit(HWND dialog, SectionDialogState* state) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    const SectionDialogRequest& request = *state->request;
    state->window = dialog;
    state->dc = GetDC(dialog);
    state->surface.set_dc(state->dc);
    state->client = ClientArea(dialog);

    IndexMarkers markers{reinterpret_cast<BitmapHandle>(request.markers[0]),
                         reinterpret_cast<BitmapHandle>(request.markers[1]),
                         reinterpret_cast<BitmapHandle>(request.markers[2])};
    const Rect client{state->client.left, state->client.top, state->client.right, state->client.bottom};
    state->view = CreateIndexView(state->dc ? &state->surface : nullptr, client, request.font, request.mode,
                                  markers, kViewCapacity);
    IndexData index = request.index;
    if (state->view) {
        LayoutIndex(state->view, index.bytes, index.length);  // the view takes the data
        RevealArticle(state->view, state->current);
        FocusArticle(state->view, state->current);
        UpdateBar(state);
    } else {
        PlainFree(index.bytes);
    }

    // 3/4 of the main window's recorded size, 1/8 of it in from its corner.
    // Without a recorded size the template's own size stays.
    const int32_t w = request.referenceWidth, h = request.referenceHeight;
    RECT outer{};
    if (w > 0 && h > 0 && request.owner && GetWindowRect(request.owner, &outer))
        MoveWindow(dialog, outer.left + w / 8, outer.top + h / 8, w * 3 / 4, h * 3 / 4, FALSE);
    // Placed and laid out: the focus line starts in view.
    if (state->view && KeepFocusInView(state->view, false)) UpdateBar(state);
}

void OnSize(SectionDialogState* state) {
    IndexView* view = state->view;
    if (!view) return;
    state->client = ClientArea(state->window);
    TreeSnapshot* snapshot = SaveTreeState(view);
    ResizeIndexView(view, state->client.right - state->client.left - kRightInset,
                    state->client.bottom - state->client.top);
    RestoreTreeState(view, snapshot);
    FreeTreeSnapshot(snapshot);
    if (view->maxFirst == 0) view->firstShown = 0;
    // Not shown yet (the placement at initialisation): its first paint comes.
    if (IsWindowVisible(state->window)) {
        if (state->dc) FillClientWhite(state->window, state->dc);
        PaintIndex(view, true);
        SyncFocus(state, state->dc);
    }
    UpdateBar(state);
}

void OnPaint(HWND dialog, SectionDialogState* state) {
    // Inside BeginPaint, after its erase: painted before it, the tree would
    // be wiped white by the erase that is still pending.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    if (state && state->view && dc) {
        state->surface.set_dc(dc);
        PaintIndex(state->view, true);
        state->surface.set_dc(state->dc);
        SyncFocus(state, dc);
        if (!state->painted) {
            state->painted = true;
            if (state->request->firstPaint) state->request->firstPaint(state->request->context, *state);
        }
    }
    EndPaint(dialog, &ps);
}

// The focus keys; false for the others.
bool FocusKey(WPARAM key, IndexView* view) {
    switch (key) {
        case VK_UP:
            MoveFocus(view, -1);
            return true;
        case VK_DOWN:
            MoveFocus(view, 1);
            return true;
        case VK_RIGHT:
            OpenFocused(view, true);
            return true;
        case VK_LEFT:
            CloseFocused(view, true);
            return true;
        default:
            return false;
    }
}

// Page Up and Page Down scroll by one line; Home and End to either end.
int32_t KeyDelta(WPARAM key, const IndexView* view) {
    switch (key) {
        case VK_PRIOR:
            return -1;
        case VK_NEXT:
            return 1;
        case VK_HOME:
            return view->firstShown ? -int32_t(view->firstShown) : -1;
        case VK_END:
            return view->maxFirst ? int32_t(view->maxFirst) : 1;
        default:
            return 0;
    }
}

int32_t ScrollRequestDelta(WPARAM wParam, const IndexView* view) {
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            return -1;
        case SB_LINEDOWN:
            return 1;
        case SB_PAGEUP:
            return -view->paintedCount;
        case SB_PAGEDOWN:
            return view->paintedCount;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            return int32_t(int16_t(HIWORD(wParam))) - view->firstShown;
        case SB_TOP:
            return -int32_t(view->firstShown);
        case SB_BOTTOM:
            return int32_t(view->maxFirst) - view->firstShown;
        default:
            return 0;
    }
}

BOOL Reply(HWND dialog, LONG_PTR result) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace

SectionDialogRun& SectionDialog() {
    static SectionDialogRun run{nullptr};
    return run;
}

INT_PTR CALLBACK SectionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OnInit(dialog, reinterpret_cast<SectionDialogState*>(lParam));
        return TRUE;  // the focus was not set here
    }
    SectionDialogState* state = StateOf(dialog);
    if (message == WM_PAINT) {
        OnPaint(dialog, state);
        return TRUE;
    }
    if (!state) return FALSE;
    IndexView* view = state->view;
    switch (message) {
        case WM_SIZE:
            OnSize(state);
            return TRUE;
        case WM_ERASEBKGND:
            FillClientWhite(dialog, reinterpret_cast<HDC>(wParam));
            return Reply(dialog, 1);
        case WM_GETDLGCODE:
            // The arrows move the focus line here, not between controls, and
            // "+" and "-" come as characters. Enter stays the OK command.
            return Reply(dialog, DLGC_WANTARROWS | DLGC_WANTCHARS);
        case WM_KEYDOWN: {
            if (!view) return FALSE;
            if (FocusKey(wParam, view)) {
                Refresh(state);
                return TRUE;
            }
            const int32_t delta = KeyDelta(wParam, view);
            if (delta == 0) return FALSE;
            Scroll(state, delta);
            return TRUE;
        }
        case WM_CHAR:
            // Either keyboard's plus and minus, whatever the shift state.
            if (!view || (wParam != '+' && wParam != '-')) return FALSE;
            if (wParam == '+')
                OpenFocused(view, false);
            else
                CloseFocused(view, false);
            Refresh(state);
            return TRUE;
        case WM_VSCROLL: {
            const int32_t delta = view ? ScrollRequestDelta(wParam, view) : 0;
            if (delta != 0) Scroll(state, delta);
            return FALSE;  // and the platform's own handling
        }
        case WM_MOUSEWHEEL: {
            const int32_t rows = view ? WheelLines(&state->wheel, int16_t(HIWORD(wParam)), SystemWheelLines(),
                                                   std::max<int32_t>(1, view->paintedCount))
                                      : 0;
            if (rows != 0) Scroll(state, rows);
            return TRUE;
        }
        case WM_LBUTTONDOWN: {
            const int32_t x = LOWORD(lParam), y = HIWORD(lParam);
            const int line = IndexLineAt(view, x, y);
            const uint32_t paints = view ? view->paintSerial : 0;
            const int32_t r = HitTestIndex(view, x, y);
            if (r > 0) {
                state->result = static_cast<uint16_t>(r);
                EndDialog(dialog, 1);
                return TRUE;
            }
            // A group opened or closed by the click takes the focus.
            if (view && view->paintSerial != paints) FocusLine(view, line);
            Refresh(state);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    // Enter: the focus line's chapter, or its group opened or
                    // closed. Without a focus line the current article stays.
                    if (!view || view->focus == kNoFocus) {
                        EndDialog(dialog, 1);
                        return TRUE;
                    }
                    const int32_t r = ActivateFocused(view);
                    if (r > 0) {
                        state->result = static_cast<uint16_t>(r);
                        EndDialog(dialog, 1);
                    } else {
                        Refresh(state);
                    }
                    return TRUE;
                }
                case IDCANCEL:
                    state->result = 0;
                    EndDialog(dialog, 2);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_DESTROY:
            if (state->request->lastRect) GetWindowRect(dialog, state->request->lastRect);
            if (state->dc) ReleaseDC(dialog, state->dc);
            state->dc = nullptr;
            state->surface.set_dc(nullptr);
            DestroyIndexView(state->view, true);
            state->view = nullptr;
            SetWindowLongPtrW(dialog, DWLP_USER, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

uint16_t ChooseSection(const SectionDialogRequest& request) {
    SectionDialogRun& run = SectionDialog();
    if (run.active) {
        // One tree at a time: a second 119 while it is open does nothing.
        PlainFree(request.index.bytes);
        return 0;
    }
    SectionDialogState state{};
    state.result = request.current;
    state.current = request.current;
    state.request = &request;
    run.active = &state;
    DialogBoxParamW(request.instance, MAKEINTRESOURCEW(IDD_CHOOSE_SECTION), request.owner, SectionDialogProc,
                    reinterpret_cast<LPARAM>(&state));
    run.active = nullptr;
    if (!state.window) {
        // The dialog never initialised, so it did not take the data.
        PlainFree(request.index.bytes);
        return 0;
    }
    return state.result;
}
