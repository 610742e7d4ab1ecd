// The layout walks an article's records through the checked walker over the
// bytes it was handed: an article cut short (no terminator, no ending flags
// byte) is laid out as far as its whole records go, and nothing past its
// last byte is read (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/alloc.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace {

// An exact-size copy: a read past its end is one the sanitizer sees.
uint8_t* Exact(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(PlainAlloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

TEST(LayoutBoundsTest, ACutArticleIsLaidOutAsFarAsItsWholeRecordsGo) {
    FakeSurface dc;
    dc.recording = false;
    FontRecord font{u"Test Face", 12, kDisplayBaseUnicode};
    const Rect rect{0, 0, 300, 200};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
        uint16_t lines;
    } cases[] = {
        {"whole", {0xB1, 0, 'a', 'b', 0, 0xB1, 0, 'c', 0, 0}, kLayoutDone, 2},
        {"no ending flags byte", {0xB1, 0, 'a', 'b', 0, 0xB1, 0, 'c', 0}, kLayoutDone, 2},
        {"the last record cut", {0xB1, 0, 'a', 'b', 0, 0xB1, 0, 'c', 'd'}, kLayoutDone, 1},
        {"only flags and second", {0xB1, 0}, kLayoutBadData, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextView* view = CreateTextView(&dc, &rect, font, 100);
        ASSERT_NE(view, nullptr);
        uint8_t* text = Exact(c.bytes);
        EXPECT_EQ(LayoutTextSized(view, text, c.bytes.size(), true), c.result);
        if (view->text != text) PlainFree(text);
        EXPECT_EQ(view->lineCount, c.lines);
        DestroyTextView(view, true);
    }
}

}  // namespace
