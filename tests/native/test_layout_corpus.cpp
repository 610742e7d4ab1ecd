// Real articles of the packed corpus laid out at pane widths: every code is
// placed once, every line stays inside the pane, labels hang, and the dc gets
// its font back.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/resources.h"
#include "layout_test_support.h"
#include "store/article_store.h"

namespace {

bool CorpusPresent() {
    std::FILE* f = std::fopen(KELVAR_CORPUS_DIR "/1608.bin", "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

uint8_t* LoadPadded(int number) {
    uint32_t length = 0;
    uint8_t* decoded = LoadArticleWithLength(number, nullptr, &length);
    if (!decoded) return nullptr;
    auto* text = static_cast<uint8_t*>(PlainAlloc(length + kArticleTailBytes + 1));
    std::memcpy(text, decoded, length);
    std::memset(text + length, 0, kArticleTailBytes + 1);
    PlainFree(decoded);
    return text;
}

class LayoutCorpusTest : public layout_test::TextViewTest {
protected:
    void SetUp() override {
        if (!CorpusPresent()) GTEST_SKIP() << "no packed corpus in " KELVAR_CORPUS_DIR;
        TextViewTest::SetUp();
        UseResourceFolder(KELVAR_CORPUS_DIR);
        dc.widthFn = [](const FontSpec*, char16_t unit) { return 6 + unit % 6; };
        dc.metrics.tmMaxCharWidth = 16;
    }
    void TearDown() override {
        TextViewTest::TearDown();
        UseDefaultResources();
    }
};

TEST_F(LayoutCorpusTest, ArticlesFitThePaneAndPlaceEveryCodeOnce) {
    for (int number : {1, 2, 607, 608, 1049, 1050}) {
        for (int width : {120, 300, 700, 1200}) {
            SCOPED_TRACE("article " + std::to_string(number) + " width " + std::to_string(width));
            MakeView(7, 3, width, 400, 100);
            FontHandle before = dc.CurrentFont();
            uint8_t* text = LoadPadded(number);
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(LayoutText(view, text, true), kLayoutDone);
            EXPECT_EQ(dc.CurrentFont(), before);
            EXPECT_TRUE(dc.misuse.empty());
            layout_test::ExpectEveryCodeOnce(view);
            int rows = 0;
            for (int i = 0; i < view->lineCount; ++i) {
                const LineEntry& l = view->lines[i];
                rows += (l.flags & 0x80) ? 2 : 1;
                EXPECT_GE(l.x, view->left) << "line " << i;
                EXPECT_LE(l.x + l.width + l.labelWidth, view->left + width) << "line " << i;
                if (l.labelWidth) {
                    EXPECT_EQ(l.labelWidth, 16) << "line " << i;  // level 1
                }
            }
            EXPECT_EQ(rows, view->rowCount);
            EXPECT_LE(view->lastPageStart, view->rowCount);
        }
    }
}

// Line breaks of every article at three pane widths and two faces (one with
// glyphs of no width or one or two pixels, so that many codes fit), folded into
// one sum. The figure is what the layout gave when each line measured the whole
// rest of its record; measuring only what can fit must break the same.
TEST_F(LayoutCorpusTest, EveryArticleBreaksAsWhenTheWholeRestWasMeasured) {
    uint64_t sum = 1469598103934665603ull;
    auto mix = [&sum](uint64_t v) { sum = (sum ^ v) * 1099511628211ull; };
    int articles = 0;
    for (int number = 1; number <= 1100; ++number) {
        uint8_t* probe = LoadPadded(number);
        if (!probe) continue;
        PlainFree(probe);
        ++articles;
        for (int width : {120, 450, 1900}) {
            for (bool wide : {false, true}) {
                dc.widthFn = [wide](const FontSpec*, char16_t unit) {
                    return wide ? 9 + unit % 6 : unit % 3;
                };
                MakeView(7, 3, width, 400, 100);
                uint8_t* text = LoadPadded(number);
                ASSERT_NE(text, nullptr);
                ASSERT_EQ(LayoutText(view, text, true), kLayoutDone) << "article " << number;
                mix(static_cast<uint64_t>(number) << 32 | static_cast<uint32_t>(width));
                for (int i = 0; i < view->lineCount; ++i) {
                    const LineEntry& l = view->lines[i];
                    mix(static_cast<uint64_t>(l.offset) << 48 | static_cast<uint64_t>(l.count) << 32 |
                        static_cast<uint64_t>(l.x) << 16 | l.width);
                    mix(static_cast<uint64_t>(l.labelWidth) << 16 | l.flags);
                }
            }
        }
    }
    EXPECT_GT(articles, 1000);
    EXPECT_EQ(sum, 0xfb73e00839433822ull) << std::hex << sum;
}

}  // namespace
