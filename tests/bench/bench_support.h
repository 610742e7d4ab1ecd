// Shared by the benchmarks: articles from the packed corpus folder.
#pragma once
#include <cstdint>

#include "store/article_store.h"
#include "store/resources.h"
#include "view/fake_surface.h"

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

}  // namespace bench
