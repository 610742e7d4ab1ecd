// Metrics of a font a pixel high: zero and one-pixel advances, ink that
// overhangs its cell, shaped marks far off their pens. Laying out, painting
// and paging through real articles with them must stay in bounds (the
// sanitizer build runs this too).
#include <gtest/gtest.h>

#include "base/alloc.h"
#include "store/article_store.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace {

void UseOnePixelFont(FakeSurface& dc) {
    dc.placesGlyphs = true;
    dc.metrics = TextMetrics{1, 1, 0, 0, 0, 1, 2};
    dc.widthFn = [](const FontSpec*, char16_t unit) { return int(unit % 2); };
    dc.abcFn = [](const FontSpec*, char16_t unit) {
        return CharAbc{unit % 3 == 0 ? -3 : 0, uint32_t(unit % 4), unit % 5 == 0 ? -2 : 1};
    };
    dc.shapeFn = [](const FontSpec*, const char16_t* units, int n, ShapedGlyph* glyphs, int maxGlyphs) {
        const int count = n < maxGlyphs ? n : maxGlyphs;
        for (int i = 0; i < count; ++i)
            glyphs[i] = ShapedGlyph{uint16_t(units[i]), -6400 * i, 3200 * i, i == 0 ? 1 : 0, -5, 7, i > 0};
        return count;
    };
}

TEST(TinyFontTest, RealArticlesLayOutPaintAndPageWithOnePixelGlyphs) {
    FakeSurface dc;
    UseOnePixelFont(dc);
    FontRecord font{};
    font.displayBase = kDisplayBaseUnicode;
    font.size = 1;
    const Rect rect{10, 35, 773, 310};
    for (int article : {1, 2, 7, 8, 608, 1049, 1050}) {
        SCOPED_TRACE(article);
        TextView* view = CreateTextView(&dc, &rect, font, 100);
        ASSERT_NE(view, nullptr);
        int code = 0;
        uint8_t* text = LoadArticle(article, &code);
        ASSERT_NE(text, nullptr) << code;
        ASSERT_EQ(LayoutText(view, text, true), kLayoutDone);
        // Every page to the end, then back, painted each time.
        for (int page = 0; page < 4000 && PaintTextView(view, true) == 0; ++page)
            if (ScrollTextView(view, view->paintedRows > 1 ? view->paintedRows - 1 : 1, false, true) ==
                kScrollUnmoved)
                break;
        EXPECT_EQ(view->firstRow, view->lastPageStart);
        EXPECT_GT(dc.CountCalls(FakeSurface::CallKind::DrawGlyphs), 0);
        EXPECT_GT(dc.CountCalls(FakeSurface::CallKind::Shape), 0);
        dc.ClearCalls();
        ScrollTextView(view, -view->firstRow, true, true);
        EXPECT_EQ(view->firstRow, 0);
        // Narrower than any glyph: one code a line at most.
        ResizeTextView(view, 1, 1);
        PaintTextView(view, true);
        DestroyTextView(view, true);
        EXPECT_TRUE(dc.misuse.empty());
        EXPECT_EQ(dc.LiveFonts(), 0);
    }
}

}  // namespace
