/*
 * Finds the next match by trying the reader's own pane first, then the other articles in turn, and
 * last the starting article from its top. Text is a chain of records, each a flag byte, a second
 * byte, codes in display order and a zero, so reading runs down the offsets inside a record and up
 * from one record to the next. The start offset comes from the pane's last hit or its top line.
 * RunSearch passes a hit to the caller's show function and turns other outcomes into message
 * boxes. The banner code reads the same records for headings and paints them over the pane.
 */
#include "search/search_walk.h"

#include "base/alloc.h"
#include "base/message.h"
#include "base/product.h"
#include "search/matcher.h"
#include "store/article_records.h"
#include "store/article_store.h"
#include "view/line_geometry.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kFlagsSectionHeading = 0xDC;
constexpr uint8_t kFlagsArticleHeading = 0xD1;
constexpr uint32_t kStyleBanner = 0x302;  // small, black
constexpr int kBannerBottomGap = 2;
constexpr int kBannerExtraHeight = 12;  // above the rows: frames, gaps
constexpr int kBannerExtraWidth = 8;
constexpr int32_t kArticlesInRound = kLastArticle;

// Offset of the terminator of the record whose text holds offset `at`
// (found by walking the text from `at`).
int32_t TerminatorFrom(const uint8_t* text, int32_t at) {
    while (text[at] != 0) ++at;
    return at;
}

// The first code of the top line in reading order. For the first line of a
// paragraph that is the paragraph's last stored code, so that the hanging
// label, which is stored after the line's counted codes, is searched too.
int32_t TopOfLine(const TextView* view, const LineSpan& top) {
    // The highest counted offset is read first. A rule or an unlabelled empty line has no code of
    // its own, so this is then the offset just before it.
    const int32_t last = top.first + top.count - 1;
    if (top.rule || (top.count == 0 && !top.labelled)) return last;
    const uint8_t* text = view->text;
    const int32_t after = top.first + top.count;
    const int32_t end = TerminatorFrom(text, after);
    if (top.labelled) return end - 1;
    // Only spaces up to the terminator mean that the paragraph starts on this line. With first 10,
    // count 5 and the zero at 17, spaces at 15 and 16 give 16; any other code there belongs to an
    // earlier line, and the result is 14.
    for (int32_t p = after; p < end; ++p)
        if (text[p] != kSpace) return last;
    return end - 1;
}

int32_t AfterHit(const TextView* view) {
    return OffsetAfterHit(view->text, view->hitStart);
}

// A hit at anchor r (its highest stored offset) of length n.
int Found(SearchHit* hit, int32_t article, bool lower, int32_t r, int32_t n) {
    *hit = SearchHit{uint16_t(article), lower, uint16_t(r - n + 1), uint16_t(r + 1)};
    return kSearchHit;
}

}  // namespace

int32_t OffsetAfterHit(const uint8_t* text, int32_t hitStart) {
    int32_t p = 0;
    while (text[p] != 0) {
        const int32_t end = TerminatorFrom(text, p + 2);
        // With text at 2 to 6 and its zero at 7, a hit starting at 4 goes on from 3, while one
        // starting at 2 has used up the record and goes on from 8, the next record's flag byte.
        if (hitStart >= p + 2 && hitStart <= end) return hitStart == p + 2 ? end + 1 : hitStart - 1;
        p = end + 1;
        // Records lie in ascending order, so none from here on can hold hitStart.
        if (p > hitStart) break;
    }
    return hitStart - 1;
}

void ShowSearchNotFound(void* owner) {
    MessageRequest box;
    box.text = u"Not Found!";
    box.caption = kProductName;
    box.owner = owner;
    ShowMessage(box);
}

void ShowSearchOutOfMemory(void* owner) {
    MessageRequest box;
    box.text = u"There is not enough memory to search.";
    box.caption = kProductName;
    box.icon = MessageIcon::Error;
    box.owner = owner;
    ShowMessage(box);
}

int32_t ChapterOfArticle(int32_t article) {
    return article % 2 != 0 ? article : article - 1;
}

bool ArticleCanBeShown(const uint8_t* text) {
    if (!text || text[0] == 0) return false;
    // A rule record counts even without text; any other first record needs at least one code after
    // its two leading bytes.
    if (IsRuleRecord(text[0])) return true;
    return text[2] != 0;
}

int32_t SearchStartOffsetIn(const TextView* view) {
    if (!view || !view->text) return 0;
    // Offset 0 is a flag byte and never a code, so a hitStart of 0 can stand for no hit. Without
    // laid-out lines there is no top row to compare the hit with.
    if (!view->lines) return view->hitStart == 0 ? 0 : AfterHit(view);
    const int32_t firstRow = TopRow(view);
    LineSpan top{};
    const bool noHit = view->hitStart == 0;
    // On the last page a hit may sit below the top line, so being off that line does not count
    // there as scrolled away.
    const bool lastPage = firstRow >= view->lastPageStart;
    if (!SpanOfLine(view, LineAtRow(view, firstRow).line, &top)) {
        // Nothing is shown at the top: scrolled past the end of the text.
        return noHit || !lastPage ? kSearchPastEnd : AfterHit(view);
    }
    // The hit's highest code on the top line (its label included) means the
    // pane still shows the hit where the search put it.
    const int32_t hitLast = int32_t(view->hitEnd) - 1;
    const bool hitOffTop = hitLast < top.first || hitLast > top.last;
    if (noHit || (hitOffTop && !lastPage)) return TopOfLine(view, top);
    return AfterHit(view);
}

int32_t SearchStartOffset(const SearchContext* context) {
    if (!context) return 0;
    return SearchStartOffsetIn(context->currentView ? context->currentView : context->upperView);
}

int FindNextHit(const SearchContext* c, SearchHit* hit) {
    if (!c || !hit || SearchStringLength(c->searchString) == 0) return kSearchNothing;
    TextView* view = c->currentView ? c->currentView : c->upperView;
    if (!view) return kSearchNothing;
    const uint8_t* pattern = c->searchString;
    // If both panes are the same view, it counts as the upper one and the article number stays the
    // chapter's.
    const bool lower = view == c->lowerView && view != c->upperView;
    const int32_t start = int32_t(c->currentArticle) + (lower ? 1 : 0);
    int32_t length = 0;

    if (view->text) {
        const int32_t r = FindInArticle(view->text, SearchStartOffsetIn(view), pattern, &length);
        if (r == kFindNoMemory) return kSearchFailed;
        if (r > 0) return Found(hit, start, lower, r, length);
    }

    // One full round at most: a start outside 1..1050 (a stored value) is
    // never met again.
    int32_t i = start;
    for (int32_t visited = 0;; ++visited) {
        // Wraps 1050 to 1. From a start of 1050 the walk takes 1 to 1049 and stops on meeting 1050
        // again; from a start of 0 the visited count stops it after 1050 articles.
        i = i + 1 > kLastArticle || i + 1 < kFirstArticle ? kFirstArticle : i + 1;
        if (i == start || visited >= kArticlesInRound) break;
        if (c->fractionCode <= kMinimalFractionLimit && i % 2 == 0) continue;
        // Asking the cache before loading spares the load for articles already ruled out for this
        // pattern or marked unusable.
        const FoldAnswer known = FoldCacheLookup(c->cache, i, pattern);
        if (known == FoldAnswer::kNoHit || known == FoldAnswer::kUnusable) continue;

        uint8_t* text = c->load ? c->load(c->loadContext, i) : nullptr;
        // An article the panes could not show counts as one not loaded.
        if (!text || !ArticleCanBeShown(text)) {
            PlainFree(text);
            FoldCacheMarkUnusable(c->cache, i);
            continue;
        }
        if (known == FoldAnswer::kUnknown) FoldCacheStore(c->cache, i, text);
        const int32_t r = FindInArticle(text, 0, pattern, &length);
        // The loaded text is owned here. The hit keeps only offsets, so the text can go before the
        // result is looked at.
        PlainFree(text);
        if (r == kFindNoMemory) return kSearchFailed;
        if (r > 0) return Found(hit, i, i % 2 == 0, r, length);
    }

    // Back at the start: the starting article from its beginning.
    if (view->text) {
        // Covers the part before the start offset, and can report the current hit again when it is
        // the only one.
        const int32_t r = FindInArticle(view->text, 0, pattern, &length);
        if (r == kFindNoMemory) return kSearchFailed;
        if (r > 0) return Found(hit, start, lower, r, length);
    }
    return kSearchNothing;
}

int RunSearch(const SearchContext* c, SearchHitShower show, void* showContext, void* owner) {
    SearchHit hit{};
    const int found = FindNextHit(c, &hit);
    // A hit that show is missing for, or fails to display, falls through to the out-of-memory box
    // below.
    if (found == kSearchHit && show && show(showContext, hit)) return kSearchHit;
    if (found == kSearchNothing) {
        // An empty pattern ends without a message.
        if (c && SearchStringLength(c->searchString) != 0) ShowSearchNotFound(owner);
        return kSearchNothing;
    }
    ShowSearchOutOfMemory(owner);
    return kSearchFailed;
}

// The returned headings point into text and are valid only as long as it is. An empty heading
// record yields a null pointer and length 0.
Headings FindHeadings(const uint8_t* text) {
    Headings h{{nullptr, 0}, {nullptr, 0}};
    if (!text || text[0] == 0) return h;
    auto textOf = [](const uint8_t* record) {
        const uint8_t* codes = record + 2;
        int32_t n = 0;
        while (codes[n] != 0) ++n;
        return Heading{n ? codes : nullptr, n};
    };
    const uint8_t* record = text;
    if (record[0] == kFlagsSectionHeading) {
        h.first = textOf(record);
        // Steps over the two leading bytes, the codes and the zero: 5 codes put the next record at
        // offset 8.
        record = record + 2 + h.first.length + 1;
    }
    if (record[0] == kFlagsArticleHeading) h.second = textOf(record);
    return h;
}

// The box shrinks even when no pen could be made, so that the caller's layout inside it stays the
// same.
void DrawFrames(Surface* dc, Rect* box, Colour colour, int n) {
    if (!dc || !box) return;
    PenHandle pen = dc->CreatePenHandle(kPsSolid, 0, colour);
    PenHandle old = pen ? dc->SelectPenHandle(pen) : nullptr;
    for (int k = 0; k < n; ++k) {
        if (pen) dc->DrawRectangle(box->left, box->top, box->right, box->bottom);
        box->left += 1;
        box->top += 1;
        box->right -= 1;
        box->bottom -= 1;
    }
    if (pen) {
        // The old pen goes back first, because a pen must not be deleted while it is selected.
        if (old) dc->SelectPenHandle(old);
        dc->DeletePenHandle(pen);
    }
}

void DrawLocationBanner(TextView* view) {
    if (!view || !view->dc || !view->text) return;
    Headings headings = FindHeadings(view->text);
    if (headings.first.length == 0 && headings.second.length == 0) return;
    Surface* dc = view->dc;
    const DisplayMode mode = TextViewMode(view);
    const bool glyphs = IsUnicodeMode(mode);

    const Colour oldText = dc->GetTextColour();
    FontHandle oldFont = SelectStyle(view, kStyleBanner);
    const int rows = (headings.first.length > 0 && headings.second.length > 0) ? 2 : 1;
    TextMetrics tm{};
    const int32_t h = dc->GetMetrics(&tm) ? tm.tmHeight : 0;
    const int oldMode = dc->SetBackMode(kBkOpaque);

    // Headings are display-order text drawn glyph by glyph in Unicode mode,
    // so they are measured with the glyph widths they are drawn with.
    int32_t widths[2] = {0, 0};
    Heading* parts[2] = {&headings.first, &headings.second};
    for (int k = 0; k < 2; ++k) {
        Heading* part = parts[k];
        if (part->length == 0) continue;
        // Both values go in as limits, the view's width and the full length, and come back as the
        // width and number of codes that fit.
        int32_t w = view->width;
        int32_t n = part->length;
        if (glyphs)
            SumGlyphWidths(view->widths, part->codes, &w, &n);
        else
            MeasureFit(dc, mode, part->codes, &w, &n);
        part->length = n;
        widths[k] = w;
    }

    int32_t boxWidth = (widths[0] > widths[1] ? widths[0] : widths[1]) + 2 * h + kBannerExtraWidth;
    if (boxWidth > view->width) boxWidth = view->width;
    Rect box;
    box.left = view->left + (view->width - boxWidth) / 2;
    box.right = box.left + boxWidth;
    // For two rows of 16 the box runs from 44 to 2 pixels above the view's bottom, 42 high. The
    // five outlines take 5 off each end, leaving exactly 32 for the rows.
    box.top = view->top + view->height - rows * h - kBannerExtraHeight;
    box.bottom = view->top + view->height - kBannerBottomGap;

    // Each call leaves the box shrunk for the next, so the order of the calls sets the colours
    // from the outside in, and the fill covers only what remains.
    DrawFrames(dc, &box, kColourRed, 2);
    DrawFrames(dc, &box, kColourWhite, 1);
    DrawFrames(dc, &box, kColourBlue, 2);
    BrushHandle yellow = dc->CreateSolidBrushHandle(kColourYellow);
    if (yellow) {
        dc->FillRectBrush(box, yellow);
        dc->DeleteBrushHandle(yellow);
    }

    int32_t top = box.top;
    for (int k = 0; k < 2; ++k) {
        const Heading* part = parts[k];
        if (part->length <= 0) continue;
        const int32_t x = box.left + (box.right - box.left - widths[k]) / 2;
        if (glyphs) {
            // One run of Hebrew would be reordered by the platform.
            Colour t = dc->SetTextColour(kColourRed);
            Colour b = dc->SetBackColour(kColourYellow);
            DrawGlyphRun(view, part->codes, part->length, Rect{x, top, x + widths[k], top + h});
            dc->SetBackColour(b);
            dc->SetTextColour(t);
        } else {
            DrawUnitsColoured(dc, mode, part->codes, part->length, x, top, widths[k], h, kColourRed,
                              kColourYellow);
        }
        // A missing first heading is skipped before this step, so a lone second heading stays on
        // the single row.
        if (k == 0) top += h;
    }

    if (oldFont) dc->SelectFontHandle(oldFont);
    dc->SetTextColour(oldText);
    // A previous mode of 0 means that setting it failed, so there is nothing to restore.
    if (oldMode) dc->SetBackMode(oldMode);
}
