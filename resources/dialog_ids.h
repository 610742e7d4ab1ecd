// Resource and control ids of the Choose Font and About dialogs.
#pragma once

#define IDD_ABOUT 103
#define IDD_FONT 105

#define IDC_FONT_FACES 1001
#define IDC_FONT_SAMPLE 1002
#define IDC_FONT_BASE224 1004
#define IDC_FONT_BASE5D0 1005
#define IDC_FONT_SIZES 1006

#define IDC_ABOUT_LINK 1025

#define IDD_CHOOSE_SECTION 118
#define IDD_SEARCH 115
#define IDC_SEARCH_TEXT 1013
#define IDC_SEARCH_FIND_ALL 1014
#define IDC_SEARCH_FRAME 1015
