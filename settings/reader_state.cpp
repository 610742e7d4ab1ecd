/*
 * Holds the one reader state block, which Reader hands out by reference; a reset overwrites its
 * handles and view pointers without releasing them.
 */
#include "settings/reader_state.h"

#include <cstring>

namespace {
ReaderState g_reader;
}

ReaderState& Reader() {
    return g_reader;
}

void ResetReaderState() {
    std::memset(&g_reader, 0, sizeof g_reader);
    g_reader.bottomSection = kDefaultBottomSection;
    g_reader.font.displayBase = kDisplayBaseUnicode;
    g_reader.flags = kDefaultFlags;
    g_reader.gutter = kDefaultGutter;
}
