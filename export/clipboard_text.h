// The plain-text rendering of an article for the clipboard, and the bounded
// handling of what the clipboard held before (any program may have put it
// there: its size is what the clipboard says, its terminator may be missing).
#pragma once
#include <cstddef>
#include <cstdint>

#include "export/display_mode.h"

// RenderPlainText results.
constexpr int kRenderDone = 0;
constexpr int kRenderOverflow = 1;  // the text did not fit the buffer
constexpr int kRenderNoMemory = 2;  // a conversion could not be had

constexpr const char16_t* kRenderOverflowMessage = u"(obuf > (start + size))";

// The bytes of a decoded article up to and including its final flags byte
// 0, for callers that hold only the pointer (a view's text, which layout
// walked the same way). 0 without text.
size_t ArticleExtent(const uint8_t* text);

// The dashes a separator record with this second byte is rendered as.
int32_t SeparatorDashes(uint8_t second);

// Bytes of the plain-text buffer for the article's size readable bytes:
// units B + B/2 + 2L + I + W and the terminator, twice. 0 when there is no
// text or the size does not fit in 32 bits.
uint32_t PlainTextSize(const uint8_t* text, size_t size);

// One line per record: the converted text and its margin spaces, or the
// separator's dashes; CR LF, twice after a record with flags bit 0x80; a 0
// unit at the end. Never writes past bufferBytes: when a line and the
// terminator would not fit, shows the overflow message (owned by owner) and
// returns kRenderOverflow. kRenderNoMemory when a conversion fails.
int RenderPlainText(const uint8_t* text, size_t size, DisplayMode mode, char16_t* buffer,
                    uint32_t bufferBytes, void* owner);

// Bytes of clipboard data in front of its terminator, never more than size:
// a 0 unit, counted in whole units, for Unicode text; a 0 byte otherwise.
uint32_t ClipboardDataLength(const uint8_t* data, size_t size, bool unicodeText);

// Units of a NUL-terminated string.
uint32_t UnitLength(const char16_t* units);

// A Unicode text block: the old text (oldBytes bytes, whole units, no
// terminator) directly followed by the new units and their terminator.
// Returns the block's size in bytes, 0 when it would not fit in 32 bits.
uint32_t UnicodeBlockSize(uint32_t oldBytes, const char16_t* units);
// Writes that block into out (UnicodeBlockSize bytes).
void WriteUnicodeBlock(const uint8_t* old, uint32_t oldBytes, const char16_t* units, uint8_t* out);
