// The decoded sizes of the sample corpus that every tree checks against the
// resources it loads (native: the packed folder; Win32: the module).
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "base/alloc.h"
#include "store/article_store.h"

namespace corpus_test {

inline void ExpectKnownSizes() {
    const struct {
        int number;
        uint32_t length;
    } known[] = {{1, 2282}, {2, 4083}, {610, 29}, {608, 15447}, {kIndexArticleNumber, 6029}};
    for (const auto& k : known) {
        SCOPED_TRACE(k.number);
        int code = 99;
        uint32_t length = 0;
        uint8_t* article = LoadArticleWithLength(k.number, &code, &length);
        ASSERT_NE(article, nullptr) << "code " << code;
        EXPECT_EQ(length, k.length);
        EXPECT_EQ(article[length], 0);
        EXPECT_EQ(code, 99);
        PlainFree(article);
    }
}

}  // namespace corpus_test
