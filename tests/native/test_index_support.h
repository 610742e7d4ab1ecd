// Index views for the index and bookmark tests: a FakeSurface with 10-pixel
// glyphs, the sample index from the packed corpus, and index records built
// by hand.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/index_view.h"
#include "base/alloc.h"
#include "base/resources.h"
#include "view/fake_surface.h"

namespace index_test {

struct Entry {
    uint16_t id;
    uint8_t flags;
    uint8_t indent;
    std::string text;  // display order
};

// Records and the five-byte terminator.
inline std::vector<uint8_t> IndexBytes(const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes;
    for (const Entry& e : entries) {
        bytes.push_back(uint8_t(e.id));
        bytes.push_back(uint8_t(e.id >> 8));
        bytes.push_back(e.flags);
        bytes.push_back(e.indent);
        bytes.insert(bytes.end(), e.text.begin(), e.text.end());
        bytes.push_back(0);
    }
    bytes.insert(bytes.end(), kIndexTerminatorBytes, 0);
    return bytes;
}

inline IndexData OwnedData(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(PlainAlloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return IndexData{p, static_cast<uint32_t>(bytes.size())};
}

inline bool SampleCorpusPresent() {
    std::FILE* f = std::fopen((std::string(KELVAR_CORPUS_DIR) + "/32767.bin").c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Sample index shape: six top-level groups, 63 second-level groups, 525
// chapters (odd articles 1..1049); the first second-level group holds
// articles 1..17, the second starts at 19.
constexpr int kSampleRecords = 594;
constexpr uint16_t kFirstTopGroup = 0xBFFE;
constexpr uint16_t kFirstSection = 0xBFFD;
constexpr uint16_t kSecondSection = 0xBFFC;

class IndexViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc.defaultWidth = 10;
        // A point a pixel, so a font's size is its character height; a cell
        // 4 pixels taller than that; the stock font 20.
        dc.logPixelsY = 72;
        dc.metricsFn = [](const FontSpec* fontSpec) {
            TextMetrics m{20, 16, 4, 0, 0, 10, 20};
            if (fontSpec && fontSpec->height != 0) m.tmHeight = std::abs(fontSpec->height) + 4;
            return m;
        };
    }
    void TearDown() override {
        if (view) DestroyIndexView(view, true);
        SetAllocFailAfter(0);
        UseDefaultResources();
    }

    void MakeView(int32_t left, int32_t top, int32_t width, int32_t height, int capacity = 100) {
        view =
            CreateIndexView(&dc, Rect{left, top, left + width, top + height}, font, mode, markers, capacity);
        ASSERT_NE(view, nullptr);
    }

    int Layout(const std::vector<Entry>& entries) {
        IndexData d = OwnedData(IndexBytes(entries));
        return LayoutIndex(view, d.bytes, d.length);
    }

    // The sample index, or skips the test when the corpus was not packed.
    IndexData SampleIndex() {
        if (!SampleCorpusPresent()) return IndexData{nullptr, 0};
        UseResourceFolder(KELVAR_CORPUS_DIR);
        return LoadIndexData();
    }

    int LayoutSample() {
        IndexData d = SampleIndex();
        if (!d.bytes) return -100;
        return LayoutIndex(view, d.bytes, d.length);
    }

    // First line with this id, -1 when none.
    int LineOf(uint16_t id) const {
        for (int i = 0; i < view->lineCount; ++i)
            if (view->lines[i].id == id) return i;
        return -1;
    }
    bool IsShown(int line) const { return line >= 0 && (view->lines[line].flags & kEntryShown); }
    bool IsOpen(int line) const { return line >= 0 && (view->lines[line].flags & kEntryOpen); }
    bool IdShown(uint16_t id) const { return IsShown(LineOf(id)); }
    bool IdOpen(uint16_t id) const { return IsOpen(LineOf(id)); }

    std::vector<uint16_t> ShownIds() const {
        std::vector<uint16_t> ids;
        for (int i = 0; i < view->lineCount; ++i)
            if (IsShown(i) && !view->lines[i].continuation) ids.push_back(view->lines[i].id);
        return ids;
    }
    int CountShownLines() const {
        int n = 0;
        for (int i = 0; i < view->lineCount; ++i) n += IsShown(i) ? 1 : 0;
        return n;
    }

    // Where a shown line lies on screen while the view is at firstShown 0.
    int32_t TopOf(int line) const {
        int32_t y = view->top;
        for (int i = 0; i < line; ++i)
            if (IsShown(i)) y += view->lines[i].height;
        return y;
    }
    int32_t MiddleOf(int line) const { return TopOf(line) + view->lines[line].height / 2; }

    FakeSurface dc;
    FontRecord font{u"Index Face", 16, kDisplayBaseUnicode};
    DisplayMode mode{kDisplayBaseUnicode, false};
    IndexMarkers markers{reinterpret_cast<BitmapHandle>(0x201), reinterpret_cast<BitmapHandle>(0x202),
                         reinterpret_cast<BitmapHandle>(0x203)};
    IndexView* view = nullptr;
};

#define SKIP_WITHOUT_SAMPLE() \
    if (!index_test::SampleCorpusPresent()) GTEST_SKIP() << "no packed corpus in " KELVAR_CORPUS_DIR

}  // namespace index_test
