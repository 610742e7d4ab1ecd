// The commentary following the text: the links of the pair shown, the lower
// pane moved to the first comment on the upper pane's top paragraph, a click
// on a quoted line bringing its paragraph up; and the jumps that Back and
// Forward go through. Portable: it works on the session alone.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/reader_session.h"

struct TextView;

inline bool FollowingOn(const ReaderSession& r) {
    return (r.flags & kFlagNoFollow) == 0;
}

// After a pair (or either pane's text) was loaded: the links of what the
// views show now (none without memory), nothing followed yet, no marks.
void PairLoaded(ReaderSession& r);

// The flags-byte offset of the record holding offset (from its flags byte
// to the next record), -1 when none does; its place from 0 (the heading)
// in *index when index is not null.
int32_t RecordHolding(const uint8_t* text, size_t size, int32_t offset, int32_t* index);
// The record of view's top line in text of size bytes, -1 without one.
int32_t TopRecord(const TextView* view, size_t size, int32_t* index);

// The top line of the record [first, end) (its flags byte to its
// terminator) to the top of view, or the last page. False when no line shows it.
bool ScrollRecordToTop(TextView* view, int32_t first, int32_t end);

// When following is on and the upper pane's top paragraph is another than
// the one last followed: the lower pane to the first comment linked to it
// (or the nearest before), its quoted line tinted, the upper pane's mark
// gone. True when the lower pane changed and must be painted.
bool FollowUpperPane(ReaderSession& r);
// Forgets what was followed, so the next repaint follows again; with
// following off it also takes both marks away.
void RestartFollowing(ReaderSession& r);
// commentaryOffset in the lower pane: when following is on and the offset is
// in a quoted line, the jump is recorded, the line's paragraph goes to the
// top of the upper pane with the quoted words marked there and the line
// tinted where it is. True when it acted (nothing is painted).
bool FollowQuotedLine(ReaderSession& r, int32_t commentaryOffset);

// Where the reader is now.
Place HerePlace(const ReaderSession& r);
// A jump left here (the place taken before it moved).
void RecordJumpFrom(ReaderSession& r, const Place& here);
// The place's pair (loaded without a paint when the chapter differs) with
// each pane's top line as it was; following takes it as followed. False
// when its chapter cannot be loaded (nothing changed then).
bool ShowPlace(ReaderSession& r, const Place& place);
// One place back or forward, repainted (and "article changed" for another
// chapter). False when there is none or it cannot be shown.
bool GoBackPlace(ReaderSession& r);
bool GoForwardPlace(ReaderSession& r);
