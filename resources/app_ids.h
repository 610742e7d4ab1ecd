// Resource and command ids of the reader window: menu 102, accelerator table 3
// and the commands its menus, keys and toolbar send. Included by app.rc and
// by the C++ code, so it holds only #define lines.
#pragma once

#define IDR_READER_MENU 102
#define IDR_READER_ACCEL 3
#define IDC_READER_TOOLBAR 1

#define IDM_NEXT_ARTICLE 109
#define IDM_PREVIOUS_ARTICLE 110
#define IDM_SEARCH 116
#define IDM_SEARCH_AGAIN 117
#define IDM_CHOOSE_ARTICLE 119
#define IDM_REVERSE 122
#define IDM_BOOKMARK 123
#define IDM_CHECK_UPDATES 129
#define IDM_ABOUT 40004
#define IDM_EXIT 40005
#define IDM_FONT 40006
#define IDM_COPY 40007
#define IDM_PRINT 40008
#define IDM_APPEND 40009
#define IDM_FIND_ALL 40010
#define IDM_COPY_WITHOUT_POINTS 40011
#define IDM_SELECT_PARAGRAPH 40012
#define IDM_SELECT_ALL 40013

// The menu a right click in a pane opens.
#define IDR_PANE_MENU 104
#define IDM_FOLLOW 40014
#define IDM_BACK 40015
#define IDM_FORWARD 40016

// Bottom menu: 400 + the lower-pane fraction code.
#define IDM_BOTTOM_BASE 400
#define IDM_BOTTOM_MINIMAL 401
#define IDM_BOTTOM_HALF 412
#define IDM_BOTTOM_THIRD 413
#define IDM_BOTTOM_QUARTER 414
#define IDM_BOTTOM_TWO_THIRDS 423
#define IDM_BOTTOM_THREE_QUARTERS 434
