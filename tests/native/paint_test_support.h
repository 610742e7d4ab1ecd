// Views for the painting tests: a FakeSurface with 10-pixel glyphs, articles
// built from records, and line lists made by hand when a test must control
// every field.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.h"
#include "tests/support/fake_surface.h"
#include "view/text_view.h"

namespace paint_test {

struct Record {
    uint8_t flags;
    uint8_t second;
    std::vector<uint8_t> text;
};

// The decoded article: records, the flags byte 0 and the zero tail.
inline std::vector<uint8_t> ArticleBytes(const std::vector<Record>& records) {
    std::vector<uint8_t> bytes;
    for (const Record& r : records) {
        bytes.push_back(r.flags);
        bytes.push_back(r.second);
        bytes.insert(bytes.end(), r.text.begin(), r.text.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.insert(bytes.end(), kArticleTailBytes + 1, 0);
    return bytes;
}

// A PlainAlloc'd copy that a view may own.
inline uint8_t* OwnedCopy(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(PlainAlloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

inline std::vector<uint8_t> Codes(const char* s) {
    return std::vector<uint8_t>(s, s + std::strlen(s));
}

inline char16_t Letter(uint8_t code) {
    return static_cast<char16_t>(0x05D0 + (code - 0x61));
}

class PaintFixture : public ::testing::Test {
protected:
    void SetUp() override {
    }
    void TearDown() override {
        if (view) DestroyTextView(view, true);
        SetAllocFailAfter(0);
    }

    void MakeView(int left, int top, int width, int height) {
        Rect r{left, top, left + width, top + height};
        view = CreateTextView(&dc, &r, font, 0);
        ASSERT_NE(view, nullptr);
    }

    int Layout(const std::vector<Record>& records) {
        return LayoutText(view, OwnedCopy(ArticleBytes(records)), true);
    }

    // Gives the view text and a hand-made line list (terminator added);
    // rowCount is counted, lastPageStart is the caller's.
    void SetLines(const std::vector<uint8_t>& text, std::vector<LineEntry> lines, uint16_t lastPageStart) {
        PlainFree(view->text);
        PlainFree(view->lines);
        view->text = OwnedCopy(text);
        lines.push_back(LineEntry{});
        view->lines = static_cast<LineEntry*>(PlainAlloc(lines.size() * sizeof(LineEntry)));
        std::memcpy(view->lines, lines.data(), lines.size() * sizeof(LineEntry));
        view->capacity = static_cast<uint16_t>(lines.size() - 1);
        view->lineCount = static_cast<uint16_t>(lines.size() - 1);
        int rows = 0;
        for (size_t i = 0; i + 1 < lines.size(); ++i) rows += (lines[i].flags & 0x80) ? 2 : 1;
        view->rowCount = static_cast<uint16_t>(rows);
        view->lastPageStart = lastPageStart;
    }

    std::vector<FakeSurface::Call> Draws() const { return dc.CallsOf(FakeSurface::CallKind::DrawText); }

    FakeSurface dc;
    FontRecord font{u"Test Face", 12, kDisplayBaseUnicode};
    TextView* view = nullptr;
};

}  // namespace paint_test
