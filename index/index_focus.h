// The focus line of the index tree: one shown entry the keys act on. It
// steps over the shown entries (a title that wraps over several lines is
// one step), opens and closes groups, goes up to a line's group, picks a
// chapter, and keeps itself in view. The view holds it (IndexView::focus);
// the dialog draws its rectangle over the painted tree.
#pragma once
#include <cstdint>

#include "index/index_view.h"

// Puts the focus on the first line of article's chapter entry, the line
// RevealArticle shows (a bookmark line when the article is bookmarked);
// no focus when that line does not exist or is hidden.
void FocusArticle(IndexView* view, int article);
// Puts the focus on the entry that holds line, when it is shown.
void FocusLine(IndexView* view, int line);

// Up (-1) and Down (+1): the previous or next shown entry. Without a focus,
// the first entry at the top of the area. The tree scrolls to keep the
// focus in view (painting when it did). True when the focus or the scroll
// position changed.
bool MoveFocus(IndexView* view, int step);
// Right (stepInto) and "+": opens a closed focused group; Right on an open
// one goes to its first child. True when something changed.
bool OpenFocused(IndexView* view, bool stepInto);
// Left (toParent) and "-": closes an open focused group; Left on a chapter
// line or a closed group goes to the group that holds it. True when
// something changed.
bool CloseFocused(IndexView* view, bool toParent);
// Enter: the article of a focused chapter line (> 0); a focused group is
// opened or closed (ToggleGroup's result, <= 0). 0 without a focus.
int32_t ActivateFocused(IndexView* view);

// Scrolls so that every line of the focused entry is painted (its first
// line at the top when the entry is taller than the area); paints when
// redraw and the position changed. True when it changed.
bool KeepFocusInView(IndexView* view, bool redraw);
// A focus hidden by the closing of a group goes to the nearest shown group
// above it.
void KeepFocusShown(IndexView* view);

// The rectangle around the focused entry's painted lines, inside the area;
// false when nothing of it is painted (no focus, hidden, scrolled away).
bool FocusBox(const IndexView* view, Rect* box);
// The shown line painted at client point (x, y), or -1.
int IndexLineAt(const IndexView* view, int32_t x, int32_t y);
