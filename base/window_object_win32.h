// A window's object: the one pointer that comes with the window's creation
// and stays on the window, so a window procedure reaches what it serves
// through its window and never through a global.
//
// A dialog gets its object as DialogBoxParamW's (or CreateDialogParamW's)
// parameter and keeps it in DWLP_USER from WM_INITDIALOG; a window gets it
// as CreateWindowExW's parameter and keeps it in GWLP_USERDATA from
// WM_NCCREATE. Messages that come before (or without) an object get the
// platform's default; the pointer is taken off again at WM_NCDESTROY, so a
// late message never reaches an object that is gone.
#pragma once
#include <windows.h>

// The object a dialog keeps (null before WM_INITDIALOG and after it ended).
template <typename Object>
Object* DialogObjectOf(HWND dialog) {
    return reinterpret_cast<Object*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The object a window keeps (null before WM_NCCREATE and after WM_NCDESTROY).
template <typename Object>
Object* WindowObjectOf(HWND window) {
    return reinterpret_cast<Object*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A dialog procedure that hands every message to handle with the dialog's
// object: DialogProcOf<State, HandleState> is what DialogBoxParamW takes.
template <typename Object, INT_PTR (*Handle)(Object& object, HWND dialog, UINT message, WPARAM, LPARAM)>
INT_PTR CALLBACK DialogProcOf(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Object* object = DialogObjectOf<Object>(dialog);
    if (!object) return FALSE;
    const INT_PTR result = Handle(*object, dialog, message, wParam, lParam);
    if (message == WM_NCDESTROY) SetWindowLongPtrW(dialog, DWLP_USER, 0);
    return result;
}

// A window procedure that hands every message to handle with the window's
// object: WindowProcOf<State, HandleState> goes into the window class.
template <typename Object, LRESULT (*Handle)(Object& object, HWND window, UINT message, WPARAM, LPARAM)>
LRESULT CALLBACK WindowProcOf(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    Object* object = WindowObjectOf<Object>(window);
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = Handle(*object, window, message, wParam, lParam);
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return result;
}
