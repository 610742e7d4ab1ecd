// The index view: creation, fonts, layout and the tree's shown and open state.
#include <algorithm>
#include <cstring>

#include "index/index_view.h"
#include "index/index_focus.h"
#include "base/alloc.h"

namespace {

constexpr uint8_t kSpace = 0x20;

bool Shown(const IndexLine& line) {
    return (line.flags & kEntryShown) != 0;
}

// Entries before line: an entry keeps its place in the data whatever the
// width, so the focus follows it through a layout.
int EntryOrdinal(const IndexView* view, int line) {
    int n = 0;
    for (int i = 0; i < line; ++i) n += view->lines[i].continuation ? 0 : 1;
    return n;
}
int LineOfEntry(const IndexView* view, int ordinal) {
    if (ordinal < 0) return kNoFocus;
    for (int i = 0; i < view->lineCount; ++i)
        if (!view->lines[i].continuation && ordinal-- == 0) return i;
    return kNoFocus;
}

// Shows a hidden line; a group shown this way is closed.
void ShowLine(IndexView* view, IndexLine& line) {
    if (Shown(line)) return;
    line.flags |= kEntryShown;
    ++view->shownCount;
    if (IsGroupId(line.id)) line.flags &= static_cast<uint8_t>(~kEntryOpen);
}

void HideLine(IndexView* view, IndexLine& line) {
    if (!Shown(line)) return;
    line.flags &= static_cast<uint8_t>(~kEntryShown);
    --view->shownCount;
}

// How many of count reading-order codes fit in maxWidth, and their width,
// from the selected font's advances: measured once per font, so a layout
// never asks the platform to measure a line.
void MeasureCodes(IndexView* view, const uint8_t* codes, int32_t count, int32_t maxWidth, int32_t* fit,
                  int32_t* width) {
    const GlyphWidths* widths = SelectedIndexWidths(view);
    *width = maxWidth;
    *fit = count;
    SumGlyphWidths(widths, codes, width, fit);
    if (!widths) *fit = 0;
}

int32_t TextHeight(Surface* dc) {
    TextMetrics m{};
    return dc->GetMetrics(&m) ? m.tmHeight : 0;
}

// Room for at least one more line at index; false when memory or the limit
// runs out (the list is then ended at index).
bool MakeRoom(IndexView* view, int index) {
    if (index < view->lineCapacity) return true;
    const int capacity = view->lineCapacity + kIndexLineGrowth;
    if (capacity > kMaxIndexLines) return false;
    auto* lines = static_cast<IndexLine*>(AllocOrAbort(sizeof(IndexLine) * (capacity + 1)));
    if (!lines) return false;
    std::memcpy(lines, view->lines, sizeof(IndexLine) * index);
    PlainFree(view->lines);
    view->lines = lines;
    view->lineCapacity = static_cast<uint16_t>(capacity);
    return true;
}

// Takes data as the view's own; lines refer to it.
void AdoptData(IndexView* view, uint8_t* data, uint32_t length) {
    if (data != view->data) PlainFree(view->data);
    view->data = data;
    view->dataLength = length;
}

void RejectData(IndexView* view, uint8_t* data) {
    if (data != view->data) PlainFree(data);
}

}  // namespace

int EntryFirstLine(const IndexView* view, int line) {
    while (line > 0 && view->lines[line].continuation) --line;
    return line;
}

int EntryLastLine(const IndexView* view, int line) {
    while (line + 1 < view->lineCount && view->lines[line + 1].continuation) ++line;
    return line;
}

IndexView* CreateIndexView(Surface* dc, const Rect& rect, const FontRecord& font, DisplayMode mode,
                           const IndexMarkers& markers, int capacity) {
    if (!dc) return nullptr;
    auto* view = static_cast<IndexView*>(AllocOrAbort(sizeof(IndexView)));
    if (!view) return nullptr;
    std::memset(view, 0, sizeof *view);
    view->dc = dc;
    view->font = font;
    view->font.faceName[31] = 0;
    view->mode = mode;
    view->markers = markers;
    view->focus = kNoFocus;
    view->left = rect.left;
    view->top = rect.top;
    view->width = rect.right - rect.left;
    view->height = rect.bottom - rect.top;
    if (capacity > 0) {
        capacity = std::min(capacity, kMaxIndexLines);
        view->lines = static_cast<IndexLine*>(AllocOrAbort(sizeof(IndexLine) * (capacity + 1)));
        if (view->lines) {
            std::memset(view->lines, 0, sizeof(IndexLine));
            view->lineCapacity = static_cast<uint16_t>(capacity);
        }
    }
    return view;
}

void DestroyIndexView(IndexView* view, bool freeObject) {
    if (!view) return;
    PlainFree(view->data);
    PlainFree(view->lines);
    PlainFree(view->units.units);
    for (IndexFontNode* node = view->fonts; node;) {
        IndexFontNode* next = node->next;
        if (node->font) view->dc->DeleteFontHandle(node->font);
        PlainFree(node);
        node = next;
    }
    if (freeObject) {
        PlainFree(view);
        return;
    }
    view->data = nullptr;
    view->dataLength = 0;
    view->lines = nullptr;
    view->units = ConversionBuffer{nullptr, 0};
    view->fonts = nullptr;
    view->selected = nullptr;
    view->lineCount = view->lineCapacity = view->shownCount = view->maxFirst = view->firstShown = 0;
    view->focus = kNoFocus;
}

FontHandle SelectIndexFont(IndexView* view, uint32_t style) {
    if (!view) return nullptr;
    const uint8_t key = static_cast<uint8_t>(style & kEntryStyleMask);
    IndexFontNode* node = view->fonts;
    while (node && node->style != key) node = node->next;
    if (!node) {
        node = static_cast<IndexFontNode*>(AllocOrAbort(sizeof(IndexFontNode)));
        if (!node) return view->dc->CurrentFont();
        std::memset(node, 0, sizeof *node);
        node->style = key;
        node->next = view->fonts;
        view->fonts = node;
    }
    if (!node->font) {
        // Points, as in the panes: the tree reads at the size of the text.
        const int32_t size = view->font.size;
        int32_t points = size;
        if (key & kEntryLarge)
            points = size ? size * 5 / 4 : 20;
        else if (key & kEntrySmall)
            points = size ? size * 6 / 8 : 14;
        FontSpec fontSpec{};
        fontSpec.height = -PortableMulDiv(points, view->dc->LogPixelsY(), 72);
        fontSpec.weight = (key & kEntryBold) ? 700 : 400;
        std::memcpy(fontSpec.faceName, view->font.faceName, sizeof fontSpec.faceName);
        fontSpec.faceName[31] = 0;
        node->font = view->dc->CreateFontHandle(fontSpec);
        node->measured = false;
        node->ink.font = nullptr;
    }
    if (style & 0x100) {
        const bool blue = (key & (kEntryLarge | kEntryBold)) == (kEntryLarge | kEntryBold);
        view->dc->SetTextColour(blue ? kColourBlue : kColourBlack);
    }
    view->selected = node;
    // A font that could not be made selects nothing; handing back the font
    // selected now keeps the caller's put-back harmless.
    if (!node->font) return view->dc->CurrentFont();
    return view->dc->SelectFontHandle(node->font);
}

const GlyphWidths* SelectedIndexWidths(IndexView* view) {
    IndexFontNode* node = view ? view->selected : nullptr;
    if (!node || !node->font || view->dc->CurrentFont() != node->font) return nullptr;
    if (node->measured) return &node->widths;
    const bool unicode = IsUnicodeMode(view->mode);
    for (int c = 16; c <= 127; ++c) {
        // The unit a code is drawn as: a point's letter, not the point.
        char16_t unit = static_cast<char16_t>(c);
        if (c <= kLastMappedCode) {
            const UnitPair p = UnicodeMap(static_cast<uint8_t>(c));
            unit = unicode ? (p.second ? p.second : p.first) : LegacyMap(static_cast<uint8_t>(c));
        }
        Size size{0, 0};
        const bool point = IsPointCode(static_cast<uint8_t>(c));
        const bool measured = !point && unit != 0 && view->dc->MeasureExtent(&unit, 1, &size) && size.cx > 0;
        node->widths.width[c - 16] = measured ? static_cast<uint16_t>(std::min<int32_t>(size.cx, 0xFFFF)) : 0;
    }
    node->measured = true;
    return &node->widths;
}

int LayoutIndex(IndexView* view, uint8_t* data, uint32_t length) {
    if (!view) {
        PlainFree(data);
        return kIndexNoView;
    }
    if (!data) return kIndexNoData;
    IndexRecord record;
    if (!ReadIndexRecord(data, length, 0, &record) || record.textLength == 0) {
        RejectData(view, data);
        return kIndexBadData;
    }
    const int focusEntry =
        (data == view->data && view->focus >= 0 && view->focus < view->lineCount && view->lines)
            ? EntryOrdinal(view, view->focus)
            : kNoFocus;
    if (!view->lines || view->lineCapacity == 0) {
        PlainFree(view->lines);
        view->lineCapacity = 0;
        view->lines = static_cast<IndexLine*>(AllocOrAbort(sizeof(IndexLine) * (kIndexLineGrowth + 1)));
        if (!view->lines) {
            RejectData(view, data);
            view->lineCount = view->shownCount = view->maxFirst = 0;
            view->focus = kNoFocus;
            return kIndexNoMemory;
        }
        view->lineCapacity = kIndexLineGrowth;
        std::memset(view->lines, 0, sizeof(IndexLine));
    }
    // The longest text fits the reversed copy (each text is shorter than the data).
    auto* reversed = static_cast<uint8_t*>(AllocOrAbort(size_t(length) + 1));
    if (!reversed) {
        RejectData(view, data);
        return kIndexNoMemory;
    }

    view->shownCount = 0;
    view->maxFirst = 0;
    Surface* dc = view->dc;
    FontHandle previous = SelectIndexFont(view, kEntryPlain);
    int32_t lineHeight = TextHeight(dc);
    uint8_t style = kEntryPlain;
    int index = 0;
    int result = kIndexDone;

    for (uint32_t offset = 0; result == kIndexDone && ReadIndexRecord(data, length, offset, &record);
         offset = record.next) {
        int32_t margin = record.indent * kIndentPixels;
        if (margin >= view->width) margin = 0;
        if ((record.flags & kEntryStyleMask) != style) {
            style = record.flags & kEntryStyleMask;
            SelectIndexFont(view, style);
            lineHeight = TextHeight(dc);
        }
        // Reading order: R[0] is the last stored code.
        const uint32_t n = record.textLength;
        const uint8_t* text = data + record.textOffset;
        for (uint32_t i = 0; i < n; ++i) reversed[i] = text[n - 1 - i];
        reversed[n] = 0;

        const int32_t room = view->width - margin;
        uint32_t p = 0;
        bool first = true;
        while (reversed[p] != 0) {
            while (reversed[p] == kSpace) ++p;
            if (reversed[p] == 0) break;
            if (!MakeRoom(view, index)) {
                result = kIndexNoMemory;
                break;
            }
            const int32_t remaining = static_cast<int32_t>(n - p);
            // A line is at most 65,535 codes; the rest goes on the next line.
            const int32_t most = std::min<int32_t>(remaining, 0xFFFF);
            int32_t fit = 0, w = 0;
            MeasureCodes(view, reversed + p, most, room, &fit, &w);
            int32_t count = fit;
            if (fit == 0) {
                // Not even one code fits: the rest of the entry goes on one
                // line at the left edge, so every entry keeps a line and the
                // walk always moves on.
                count = most;
                int32_t ignored = 0;
                MeasureCodes(view, reversed + p, count, INT32_MAX, &ignored, &w);
            } else if (reversed[p + fit] != 0 && reversed[p + fit] != kSpace) {
                for (int32_t k = fit - 1; k >= 1; --k) {
                    if (reversed[p + k] == kSpace) {
                        count = k;
                        int32_t ignored = 0;
                        MeasureCodes(view, reversed + p, count, INT32_MAX, &ignored, &w);
                        break;
                    }
                }
            }
            IndexLine& line = view->lines[index];
            line.textOffset = record.textOffset + n - p - static_cast<uint32_t>(count);
            line.length = static_cast<uint16_t>(count);
            line.id = record.id;
            line.x = std::max(view->left, view->left + room - w);
            line.extent = w;
            line.height = lineHeight;
            line.flags = record.flags;
            line.indent = record.indent;
            line.continuation = !first;
            if (Shown(line)) ++view->shownCount;
            first = false;
            p += static_cast<uint32_t>(count);
            ++index;
        }
    }

    PlainFree(reversed);
    std::memset(&view->lines[index], 0, sizeof(IndexLine));
    view->lineCount = static_cast<uint16_t>(index);
    AdoptData(view, data, length);
    view->focus = LineOfEntry(view, focusEntry);
    UpdateMaxFirst(view);
    if (previous) dc->SelectFontHandle(previous);
    return result;
}

int ResizeIndexView(IndexView* view, int32_t width, int32_t height) {
    if (!view) return kIndexNoView;
    view->width = width;
    view->height = height;
    return LayoutIndex(view, view->data, view->dataLength);
}

int UpdateMaxFirst(IndexView* view) {
    if (!view || !view->lines || view->lineCount == 0) return -1;
    // Nothing shown (every group closed from a hidden line): nothing to scroll.
    if (view->shownCount == 0) return view->maxFirst = 0;
    int32_t budget = view->height;
    int fit = 0;
    for (int i = view->lineCount - 1; i >= 0; --i) {
        const IndexLine& line = view->lines[i];
        if (!Shown(line)) continue;
        if (line.height > budget) break;
        budget -= line.height;
        ++fit;
    }
    view->maxFirst = static_cast<uint16_t>(view->shownCount - fit);
    return view->maxFirst;
}

int32_t ToggleGroup(IndexView* view, int line) {
    if (!view || !view->lines || line < 0 || line >= view->lineCount) return 0;
    const int first = EntryFirstLine(view, line);
    const int last = EntryLastLine(view, line);
    IndexLine* lines = view->lines;
    const bool closing = (lines[first].flags & kEntryOpen) != 0;
    for (int i = first; i <= last; ++i) {
        if (closing)
            lines[i].flags &= static_cast<uint8_t>(~kEntryOpen);
        else
            lines[i].flags |= kEntryOpen;
    }
    const uint16_t before = view->shownCount;
    const int child = last + 1;
    // Without child lines only the open bit changes: the lines after it are
    // siblings, not children.
    if (child < view->lineCount && lines[child].indent > lines[first].indent) {
        const uint8_t level = lines[child].indent;
        for (int i = child; i < view->lineCount; ++i) {
            IndexLine& l = lines[i];
            if (l.indent < level) break;
            if (closing)
                HideLine(view, l);  // the whole subtree, however deep
            else if (l.indent == level)
                ShowLine(view, l);  // direct children only, each closed
        }
    }
    if (view->shownCount != before) UpdateMaxFirst(view);
    KeepFocusShown(view);
    PaintIndex(view, true);
    return -static_cast<int32_t>(lines[first].id & kIndexNumberMask);
}

void ShowEntryLines(IndexView* view, int line, int step) {
    if (!view || !view->lines || line < 0 || line >= view->lineCount) return;
    if (step >= 0) {
        do {
            ShowLine(view, view->lines[line]);
            ++line;
        } while (line < view->lineCount && view->lines[line].continuation);
    } else {
        for (;; --line) {
            ShowLine(view, view->lines[line]);
            if (!view->lines[line].continuation || line == 0) break;
        }
    }
}

void RevealArticle(IndexView* view, int article) {
    if (!view || article == 0 || !view->data || !view->lines) return;
    int found = -1;
    for (int i = 0; i < view->lineCount; ++i) {
        const uint16_t id = view->lines[i].id;
        if (!IsGroupId(id) && (id & kIndexNumberMask) == article) {
            found = i;
            break;
        }
    }
    if (found < 0 || Shown(view->lines[found])) return;
    const uint16_t before = view->shownCount;
    ShowEntryLines(view, found, 1);
    ShowEntryLines(view, EntryLastLine(view, found) + 1, 1);
    // Each group on the path is shown open, as it now is: its marker says
    // so, and closing it closes it.
    uint8_t level = view->lines[found].indent;
    for (int i = found - 1; i >= 0; --i) {
        if (view->lines[i].indent < level) {
            level = view->lines[i].indent;
            ShowEntryLines(view, i, -1);
            for (int k = EntryFirstLine(view, i); k <= i; ++k) view->lines[k].flags |= kEntryOpen;
        }
    }
    if (view->shownCount != before) UpdateMaxFirst(view);
}

TreeSnapshot* SaveTreeState(IndexView* view) {
    if (!view || !view->data || !view->lines) return nullptr;
    int entries = 0;
    for (int i = 0; i < view->lineCount; ++i)
        if (!view->lines[i].continuation && Shown(view->lines[i]) && view->lines[i].id != 0) ++entries;
    if (entries == 0) return nullptr;
    auto* pairs = static_cast<TreePair*>(AllocOrAbort(sizeof(TreePair) * (size_t(entries) + 1)));
    if (!pairs) return nullptr;
    int n = 0;
    for (int i = 0; i < view->lineCount; ++i) {
        const IndexLine& line = view->lines[i];
        // An id of 0 would end the snapshot: such an entry cannot be kept.
        if (line.continuation || !Shown(line) || line.id == 0) continue;
        pairs[n++] = TreePair{line.id, static_cast<uint16_t>(line.flags & kEntryOpen)};
    }
    pairs[n] = TreePair{0, 0};
    return pairs;
}

int RestoreTreeState(IndexView* view, const TreeSnapshot* snapshot) {
    if (!view || !view->lines) return -1;
    if (!snapshot) {
        // Nothing was kept (nothing shown had an id to keep it by): a focus
        // the layout hid still needs a shown line.
        KeepFocusShown(view);
        return -1;
    }
    // The snapshot is the whole state: what the data would show or open
    // besides (the bookmarks group) stays as the user left it.
    view->shownCount = 0;
    for (int i = 0; i < view->lineCount; ++i)
        view->lines[i].flags &= static_cast<uint8_t>(~(kEntryShown | kEntryOpen));
    int cursor = 0;
    for (const TreePair* pair = snapshot; pair->id != 0; ++pair) {
        while (cursor < view->lineCount &&
               (view->lines[cursor].continuation || view->lines[cursor].id != pair->id))
            ++cursor;
        if (cursor >= view->lineCount) break;  // the rest cannot be found either
        const int last = EntryLastLine(view, cursor);
        for (int i = cursor; i <= last; ++i) {
            IndexLine& line = view->lines[i];
            if (!Shown(line)) ++view->shownCount;
            line.flags |= static_cast<uint8_t>(kEntryShown | (pair->open & kEntryOpen));
        }
        cursor = last + 1;
    }
    UpdateMaxFirst(view);
    KeepFocusShown(view);
    return 0;
}

void FreeTreeSnapshot(TreeSnapshot* snapshot) {
    PlainFree(snapshot);
}
