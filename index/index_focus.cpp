// The focus line of the index tree and the key moves over it.
#include "index/index_focus.h"

#include <algorithm>

namespace {

bool Shown(const IndexLine& line) {
    return (line.flags & kEntryShown) != 0;
}

bool HasLine(const IndexView* view, int line) {
    return view && view->lines && line >= 0 && line < view->lineCount;
}

// The focused line when it is shown, else -1.
int ShownFocus(const IndexView* view) {
    if (!HasLine(view, view ? view->focus : -1)) return -1;
    return Shown(view->lines[view->focus]) ? view->focus : -1;
}

// The first line of the group that holds line's entry: the nearest line
// above with a smaller indent. -1 at the top level.
int ParentLine(const IndexView* view, int line) {
    const uint8_t indent = view->lines[line].indent;
    for (int i = EntryFirstLine(view, line) - 1; i >= 0; --i)
        if (view->lines[i].indent < indent) return EntryFirstLine(view, i);
    return -1;
}

// The entry at the top of the area: the first shown entry whose first line
// is at or after the scroll position, else the last shown entry.
int TopEntry(const IndexView* view) {
    for (int i = ScrollStartLine(view); i < view->lineCount; ++i)
        if (Shown(view->lines[i]) && !view->lines[i].continuation) return i;
    for (int i = view->lineCount - 1; i >= 0; --i)
        if (Shown(view->lines[i])) return EntryFirstLine(view, i);
    return -1;
}

void SetFocus(IndexView* view, int line) {
    view->focus = line;
    KeepFocusInView(view, true);
}

}  // namespace

void FocusArticle(IndexView* view, int article) {
    if (!view) return;
    view->focus = kNoFocus;
    if (!view->lines || article == 0) return;
    for (int i = 0; i < view->lineCount; ++i) {
        const uint16_t id = view->lines[i].id;
        if (!IsGroupId(id) && (id & kIndexNumberMask) == article) {
            if (Shown(view->lines[i])) view->focus = EntryFirstLine(view, i);
            return;
        }
    }
}

void FocusLine(IndexView* view, int line) {
    if (HasLine(view, line) && Shown(view->lines[line])) view->focus = EntryFirstLine(view, line);
}

bool MoveFocus(IndexView* view, int step) {
    if (!view || !view->lines || view->lineCount == 0) return false;
    const int from = HasLine(view, view->focus) ? view->focus : -1;
    int next = -1;
    if (from < 0) {
        next = TopEntry(view);
    } else if (step > 0) {
        for (int i = EntryLastLine(view, from) + 1; i < view->lineCount && next < 0; ++i)
            if (Shown(view->lines[i])) next = EntryFirstLine(view, i);
    } else {
        for (int i = from - 1; i >= 0 && next < 0; --i)
            if (Shown(view->lines[i])) next = EntryFirstLine(view, i);
    }
    // At either end the focus stays; one out of sight still comes back.
    if (next < 0) return KeepFocusInView(view, true);
    view->focus = next;
    KeepFocusInView(view, true);
    return next != from;
}

bool OpenFocused(IndexView* view, bool stepInto) {
    const int f = ShownFocus(view);
    if (f < 0 || !IsGroupId(view->lines[f].id)) return false;
    if (!(view->lines[f].flags & kEntryOpen)) {
        ToggleGroup(view, f);
        KeepFocusInView(view, true);
        return true;
    }
    if (!stepInto) return false;
    const int child = EntryLastLine(view, f) + 1;
    if (child >= view->lineCount || view->lines[child].indent <= view->lines[f].indent ||
        !Shown(view->lines[child]))
        return false;
    SetFocus(view, child);
    return true;
}

bool CloseFocused(IndexView* view, bool toParent) {
    const int f = ShownFocus(view);
    if (f < 0) return false;
    if (IsGroupId(view->lines[f].id) && (view->lines[f].flags & kEntryOpen)) {
        ToggleGroup(view, f);
        KeepFocusInView(view, true);
        return true;
    }
    if (!toParent) return false;
    const int parent = ParentLine(view, f);
    if (parent < 0 || !Shown(view->lines[parent])) return false;
    SetFocus(view, parent);
    return true;
}

int32_t ActivateFocused(IndexView* view) {
    const int f = ShownFocus(view);
    if (f < 0) return 0;
    const uint16_t id = view->lines[f].id;
    if (IsChapterId(id)) return id & kIndexNumberMask;
    // Whatever is not a chapter answers as a click on its text does.
    const int32_t result = ToggleGroup(view, f);
    KeepFocusInView(view, true);
    return result;
}

bool KeepFocusInView(IndexView* view, bool redraw) {
    const int first = ShownFocus(view);
    if (first < 0) return false;
    const int last = EntryLastLine(view, first);
    int position = 0;  // shown lines above the entry
    for (int i = 0; i < first; ++i) position += Shown(view->lines[i]) ? 1 : 0;

    int target = view->firstShown;
    if (target > position) {
        target = position;
    } else {
        // Height of the shown lines from the scroll position to the entry's
        // end; lines leave at the top until it fits or the entry is on top.
        int32_t total = 0;
        int start = -1;
        for (int i = 0, n = 0; i <= last; ++i) {
            if (!Shown(view->lines[i])) continue;
            if (n >= target) {
                total += view->lines[i].height;
                if (start < 0) start = i;
            }
            ++n;
        }
        while (total > view->height && target < position) {
            total -= view->lines[start].height;
            ++target;
            do ++start;
            while (!Shown(view->lines[start]));
        }
    }
    if (target == view->firstShown) return false;
    view->firstShown = static_cast<uint16_t>(target);
    if (redraw) PaintIndex(view, true);
    return true;
}

void KeepFocusShown(IndexView* view) {
    if (!view) return;
    if (!HasLine(view, view->focus)) {
        view->focus = kNoFocus;
        return;
    }
    int line = view->focus;
    while (line >= 0 && !Shown(view->lines[line])) line = ParentLine(view, line);
    view->focus = line >= 0 ? line : kNoFocus;
}

bool FocusBox(const IndexView* view, Rect* box) {
    const int first = ShownFocus(view);
    if (first < 0 || !box) return false;
    const int last = EntryLastLine(view, first);
    int32_t y = view->top;
    int32_t budget = view->height;
    bool any = false;
    Rect r{0, 0, 0, 0};
    // The walk PaintIndex makes: what it did not paint gets no rectangle.
    for (int i = ScrollStartLine(view); i <= last && i < view->lineCount; ++i) {
        const IndexLine& line = view->lines[i];
        if (!Shown(line)) continue;
        if (budget < line.height) break;
        if (i >= first) {
            if (!any) r = Rect{line.x, y, line.x + line.extent, y};
            r.left = std::min(r.left, line.x);
            r.right = std::max(r.right, line.x + line.extent);
            r.bottom = y + line.height;
            any = true;
        }
        y += line.height;
        budget -= line.height;
    }
    if (!any) return false;
    // A little air beside the text, so that the dotted line cuts into no
    // letter; never outside the tree's area.
    constexpr int32_t kAir = 3;
    box->left = std::max(view->left, r.left - kAir);
    box->right = std::min(view->left + view->width, r.right + kAir);
    box->top = r.top;
    // A descender reaches the line's last row: the dotted line goes below it.
    box->bottom = std::min(view->top + view->height, r.bottom + 1);
    return box->right > box->left;
}

int IndexLineAt(const IndexView* view, int32_t x, int32_t y) {
    if (!view || !view->data || !view->lines) return -1;
    if (x < view->left || int64_t(x) > int64_t(view->left) + view->width) return -1;
    if (y < view->top || int64_t(y) > int64_t(view->top) + view->height) return -1;
    int64_t bottom = view->top;
    int32_t budget = view->height;
    for (int i = ScrollStartLine(view); i < view->lineCount; ++i) {
        const IndexLine& line = view->lines[i];
        if (!Shown(line)) continue;
        if (budget < line.height) return -1;
        bottom += line.height;
        budget -= line.height;
        if (y <= bottom) return i;
    }
    return -1;
}
