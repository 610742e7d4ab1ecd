// What Copy and Append put out for a selected passage, and the text without
// its points: portable, so the clipboard's contents are checked natively.
#pragma once
#include <cstdint>

#include "export/display_mode.h"

// The units of the places [from, to) of an article (view/selection.h), each
// record's piece converted as the article copy converts the record (mode is
// the pane's): the pieces in reading order, one CR LF between paragraphs, a
// rule inside the passage as its dashes. No margin is added and the spaces at
// either end of a piece are dropped; a label stays one space apart from its
// paragraph's text. NUL-terminated, from AllocOrAbort (PlainFree); *count
// gets the units without the NUL. nullptr without text or memory.
char16_t* SelectionText(const uint8_t* text, int32_t from, int32_t to, DisplayMode mode, uint32_t* count);

// Drops every point, dagesh and dot in place and keeps the letters: the marks
// U+0591..U+05C7 go, a presentation form becomes its letter. The new count;
// the units stay NUL-terminated when they were.
uint32_t StripPoints(char16_t* units, uint32_t count);

// The RTF body of text units (SelectionText's) with one \par for each break
// between paragraphs and after the last, otherwise written as RtfBody writes.
// From AllocOrAbort, its length through length; nullptr when it cannot be had.
char* SelectionRtfBody(const char16_t* units, uint32_t* length);
