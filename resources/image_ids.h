// Resource ids of the reader's bitmaps and icons.
#pragma once

#define IDI_READER 101         // icon group: 32 x 32 and 16 x 16, 16 colours
#define IDB_LOGO 113           // About box logo, 29 x 33, one bit per pixel
#define IDB_TOOLBAR 114        // toolbar strip, six 16 x 16 images
#define IDB_MARKER_CLOSED 201  // index marker: closed group (plus)
#define IDB_MARKER_OPEN 202    // index marker: open group (minus)
#define IDB_MARKER_PAGE 203    // index marker: chapter or bookmark entry
#define IDB_KEYBOARD 119       // search dialog's keyboard picture, 154 x 95, one bit per pixel
