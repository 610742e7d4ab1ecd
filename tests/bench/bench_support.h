// Shared by the benchmarks: articles from the packed corpus folder.
#pragma once
#include <cstdint>

#include "store/article_store.h"
#include "store/resources.h"

namespace bench {

// A decoded article (with its zero tail), or nullptr when the corpus is absent.
inline uint8_t* LoadCorpusArticle(int number) {
    UseResourceFolder(KELVAR_CORPUS_DIR);
    return LoadArticle(number, nullptr);
}

}  // namespace bench
