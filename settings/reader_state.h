// The reader's module-level state: one block, zeroed at process start
// (ResetReaderState), filled by LoadSettings and changed by the owning parts
// during the run. Platform handles are kept as opaque pointers so that the
// portable core can hold them.
#pragma once
#include <cstdint>

#include "settings/font_record.h"

struct TextView;

constexpr uint32_t kDefaultFlags = 0xD1140040u;
constexpr uint32_t kFlagReverse = 0x00000800u;
constexpr int32_t kDefaultBottomSection = 12;
constexpr int32_t kDefaultGutter = 10;
constexpr int kSearchStringBytes = 34;  // at most 33 codes and a NUL

struct ReaderState {
    void* instance;   // HINSTANCE
    FontRecord font;  // the display font choice
    uint8_t searchString[kSearchStringBytes];
    uint16_t lesson;              // current article (the chapter in the upper pane)
    uint16_t lastPosition;        // upper pane's first row at start-up
    uint16_t bottomLastPosition;  // lower pane's first row at start-up
    uint32_t flags;               // the Flags word
    int32_t bottomSection;        // lower-pane fraction code
    int32_t gutter;               // "SurroundingGutter", pixels
    int32_t startShowCommand;     // show command the process was started with
    void* mainWindow;             // HWND
    void* toolbar;                // HWND
    void* markers[3];             // HBITMAP 201..203 (index markers)
    TextView* upperView;          // the chapter pane
    TextView* lowerView;          // the commentary pane (also reached through the pane layout)
    bool quitting;                // save-and-quit ran: views and bitmaps are gone
};

ReaderState& Reader();
// Zeroes the block and puts in the values that hold before LoadSettings.
void ResetReaderState();
