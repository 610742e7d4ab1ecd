// What the mouse is doing in the panes: a press that may become a drag, the
// clicks counted towards a double or triple click, a page turn that waits to
// see whether a second click follows, and where the context menu was opened.
// The selection itself is the pane's view's (view/selection.h).
#pragma once
#include <cstdint>

struct TextView;

struct PaneMouse {
    TextView* view;  // the pane pressed in, null when none is
    int32_t anchor;  // stored offset the selection grows from, -1 for none
    int32_t pressX, pressY;
    bool pressed;     // the button is down in view
    bool dragging;    // it moved past the drag distance: a selection, never a page turn
    bool multiClick;  // this press is a double or triple click
    int clicks;       // presses counted towards a double or triple click
    uint32_t lastPressTime;
    int32_t lastPressX, lastPressY;
    bool turnPending;  // a click's page turn waits for the double-click time
    int32_t turnX, turnY;
    bool autoScroll;     // the scroll timer runs while the pointer is above or below the pane
    TextView* menuView;  // where the context menu was opened, and the code there (-1 none)
    int32_t menuCode;
};

inline PaneMouse NoPaneMouse() {
    PaneMouse m{};
    m.anchor = -1;
    m.menuCode = -1;
    return m;
}
