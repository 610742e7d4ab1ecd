// Articles built from records and views on a FakeSurface with 10-pixel
// glyphs, for the text view and layout tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace layout_test {

struct Rec {
    uint8_t flags;
    uint8_t second;
    std::string text;  // internal codes; 'a'..'z' are letters, ' ' and '-' themselves
};

// A record {1, 0, "ab"} becomes 01 00 61 62 00; one more 0 stands where the next flags byte would
// be and ends the article. A record with flags 0 would therefore end it early.
inline std::vector<uint8_t> Bytes(const std::vector<Rec>& records) {
    std::vector<uint8_t> bytes;
    for (const Rec& r : records) {
        bytes.push_back(r.flags);
        bytes.push_back(r.second);
        bytes.insert(bytes.end(), r.text.begin(), r.text.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.insert(bytes.end(), kArticleTailBytes, 0);
    return bytes;
}

// The copy comes from PlainAlloc so that a view can take it over and release it.
inline uint8_t* Owned(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(PlainAlloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

inline uint8_t* Owned(const std::vector<Rec>& records) {
    return Owned(Bytes(records));
}

// Every non-space code of every text record lies in exactly one line, as a
// counted code or as part of a label.
inline void ExpectEveryCodeOnce(const TextView* view) {
    const uint8_t* text = view->text;
    // One counter per 16-bit offset, indexed by position in the article.
    std::vector<int> covered(65536, 0);
    for (int i = 0; i < view->lineCount; ++i) {
        const LineEntry& l = view->lines[i];
        if ((l.flags & 7) == 7) continue;
        int begin = l.offset;
        int end = l.offset + l.count;
        // Counted codes come first here: with "ab cd" at offset 2 and count 2, end moves from 4 to
        // the terminator at 7, taking in the space and the label.
        if (l.labelWidth && (l.flags & 0x10)) {
            end = l.offset + l.count;
            while (text[end]) ++end;  // the label runs to the terminator
        } else if (l.labelWidth) {
            // Here the label leads and the count covers only what follows it: "ab cde" at offset 2
            // with count 3 moves e to 4, then past the space to 5, so end is 8.
            int e = l.offset;
            while (text[e] && text[e] != ' ') ++e;
            while (text[e] == ' ') ++e;
            end = e + l.count;
        }
        for (int o = begin; o < end; ++o) ++covered[o];
    }
    int p = 0;
    while (text[p]) {
        int t = p + 2;
        bool rule = (text[p] & 7) == 7;
        for (; text[t]; ++t) {
            if (rule) continue;
            // A space may belong to no line, but never to two.
            if (text[t] == ' ')
                EXPECT_LE(covered[t], 1) << "offset " << t;
            else
                EXPECT_EQ(covered[t], 1) << "offset " << t;
        }
        // t stopped on the terminator, so the next flags byte is one further; rule records are
        // walked too, to keep this position right.
        p = t + 1;
    }
}

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc.defaultWidth = 10;
        dc.metrics.tmHeight = 20;
        dc.metrics.tmMaxCharWidth = 20;
    }
    void TearDown() override {
        // Allocation failures armed by a test are switched off first, so they reach neither the
        // cleanup nor the next test.
        SetAllocFailAfter(0);
        SetAllocFailFrom(0);
        if (view) DestroyTextView(view, true);
    }

    // Replaces any earlier view, whose pointer and text must not be used afterwards.
    TextView* MakeView(int left, int top, int width, int height, int capacity = 0) {
        Rect r{left, top, left + width, top + height};
        if (view) DestroyTextView(view, true);
        view = CreateTextView(&dc, &r, font, capacity);
        return view;
    }

    // Needs MakeView first, since view starts out null; the article is handed over to the view.
    int Layout(const std::vector<Rec>& records) { return LayoutText(view, Owned(records), true); }

    // Returns copies, without the closing entry, so a test can compare them with the lines of a
    // later layout.
    std::vector<LineEntry> Lines() const {
        std::vector<LineEntry> out;
        for (int i = 0; i < view->lineCount; ++i) out.push_back(view->lines[i]);
        return out;
    }

    // The view is created on this surface's address, so TearDown destroys the view while the
    // surface still exists.
    FakeSurface dc;
    FontRecord font{u"Test Face", 12, kDisplayBaseUnicode};
    TextView* view = nullptr;
};

}  // namespace layout_test
