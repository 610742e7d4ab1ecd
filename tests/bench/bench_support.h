// Shared by the benchmarks: articles from the packed corpus folder.
#pragma once
#include <cstdint>

#include "base/alloc.h"
#include "store/article_store.h"
#include "base/resources.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace bench {

// A decoded article (with its zero tail), or nullptr when the corpus is absent.
inline uint8_t* LoadCorpusArticle(int number) {
    UseResourceFolder(KELVAR_CORPUS_DIR);
    return LoadArticle(number, nullptr);
}

// A surface that records nothing, with uneven advances as a real Hebrew face
// has them.
inline void SetUpSurface(FakeSurface& dc) {
    dc.recording = false;
    dc.widthFn = [](const FontSpec* fontSpec, char16_t unit) {
        int base = fontSpec && fontSpec->height < -17 ? 9 : 7;
        return base + unit % 5;
    };
    dc.metrics.tmHeight = 19;
    dc.metrics.tmMaxCharWidth = 16;
}

// A view on dc laid out with the corpus article, or nullptr after telling the
// benchmark why it is skipped.
template <typename State>
TextView* LaidOutArticle(State& state, FakeSurface& dc, int number, const Rect& rect, int32_t displayBase) {
    uint8_t* text = LoadCorpusArticle(number);
    if (!text) {
        state.SkipWithError("no packed corpus in " KELVAR_CORPUS_DIR);
        return nullptr;
    }
    SetUpSurface(dc);
    FontRecord font{u"Bench Face", 12, displayBase};
    TextView* view = CreateTextView(&dc, &rect, font, 100);
    if (LayoutText(view, text, true) != kLayoutDone) {
        state.SkipWithError("article did not lay out");
        PlainFree(text);
        DestroyTextView(view, true);
        return nullptr;
    }
    return view;
}

}  // namespace bench
