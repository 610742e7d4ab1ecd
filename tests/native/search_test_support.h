// A reader for the walk tests: two panes on a FakeSurface, the current
// article and pane, and a shower of hits that acts as the reader window's
// (the pair loaded, the pane current, one repaint of both panes).
#pragma once
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"
#include "search/matcher.h"
#include "search/search_walk.h"
#include "tests/support/fake_surface.h"
#include "view/line_geometry.h"
#include "view/text_view.h"

namespace search_test {

inline std::vector<MessageRequest>& Shown() {
    static std::vector<MessageRequest> shown;
    return shown;
}
inline int Record(const MessageRequest& m) {
    Shown().push_back(m);
    return kMessageOk;
}

// The packed sample corpus the native build writes is there.
inline bool CorpusPresent() {
    std::FILE* f = std::fopen(KELVAR_CORPUS_DIR "/1608.bin", "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

inline uint8_t* Copy(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<uint8_t*>(PlainAlloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

struct FakeReader {
    FakeSurface dc;
    TextView* upper = nullptr;
    TextView* lower = nullptr;
    TextView* current = nullptr;
    uint16_t lesson = 1;
    int32_t fraction = 12;
    uint8_t pattern[kSearchStringCapacity] = {};
    std::function<uint8_t*(int32_t)> load;  // a fresh article or nullptr
    ArticleFoldCache* cache = nullptr;

    std::vector<int32_t> loaded;  // every article the search asked for
    std::vector<uint32_t> repaints;
    std::vector<std::string> events;
    std::vector<SearchHit> hits;  // what the walk found, as it was handed on
    int landed = 0;

    FakeReader() {
        dc.defaultWidth = 10;
        dc.metrics.tmHeight = 20;
        dc.metrics.tmMaxCharWidth = 20;
        FontRecord font{u"Test Face", 12, kDisplayBaseUnicode};
        Rect u{10, 35, 610, 335}, l{10, 350, 610, 650};
        upper = CreateTextView(&dc, &u, font, 100);
        lower = CreateTextView(&dc, &l, font, 100);
    }
    ~FakeReader() {
        DestroyTextView(upper, true);
        DestroyTextView(lower, true);
    }

    void SetPattern(const std::string& stored) {
        std::memset(pattern, 0, sizeof pattern);
        std::memcpy(pattern, stored.data(), stored.size() < 33 ? stored.size() : 33);
    }

    bool Show(TextView* view, int32_t n) {
        uint8_t* text = load ? load(n) : nullptr;
        if (!text) return false;
        LayoutText(view, text, true);
        if (view->text != text) {
            PlainFree(text);
            return false;
        }
        SetTopRow(view, 0);
        return true;
    }
    // The pair n, n + 1 at row 0, as navigation leaves it.
    void GoTo(uint16_t n) {
        lesson = n;
        Show(upper, n);
        Show(lower, n + 1);
    }

    SearchContext Context() {
        SearchContext c{};
        c.currentArticle = lesson;
        c.upperView = upper;
        c.lowerView = lower;
        c.currentView = current;
        c.fractionCode = fraction;
        c.searchString = pattern;
        c.cache = cache;
        c.load = [](void* self, int32_t n) -> uint8_t* {
            auto* r = static_cast<FakeReader*>(self);
            r->loaded.push_back(n);
            return r->load ? r->load(n) : nullptr;
        };
        c.loadContext = this;
        return c;
    }

    // Shows a hit as the reader window does: the pair that shows it loaded
    // when the panes show another, its pane current, scrolled to it and
    // highlighted, one repaint of both panes, the mark and the banner.
    static bool ShowHit(void* self, const SearchHit& hit) {
        auto* r = static_cast<FakeReader*>(self);
        r->hits.push_back(hit);
        TextView* view = hit.lower ? r->lower : r->upper;
        if (!view->text || r->lesson + (hit.lower ? 1 : 0) != hit.article) {
            const int32_t chapter = ChapterOfArticle(hit.article);
            r->events.push_back("pair " + std::to_string(chapter));
            r->lesson = uint16_t(chapter);
            if (!r->Show(r->upper, chapter)) return false;
            r->Show(r->lower, chapter + 1);
            view = hit.article % 2 ? r->upper : r->lower;
        }
        r->current = view;
        r->events.push_back(view == r->lower ? "pane lower" : "pane upper");
        ScrollToOffset(view, hit.end - 1);
        SetHitSpan(r->upper, 0, 0);
        SetHitSpan(r->lower, 0, 0);
        SetHitSpan(view, hit.start, hit.end);
        r->repaints.push_back(0x1FF);
        PaintTextView(r->upper, true);
        PaintTextView(r->lower, false);
        ++r->landed;
        DrawLocationBanner(view);
        return true;
    }

    int Search() {
        loaded.clear();
        repaints.clear();
        events.clear();
        hits.clear();
        landed = 0;
        SearchContext c = Context();
        return RunSearch(&c, ShowHit, this, this);
    }

    TextView* Pane() const { return current ? current : upper; }
    // Where the last hit is: the current article of its pane and hitStart.
    std::pair<int32_t, int32_t> Hit() const {
        TextView* v = Pane();
        return {lesson + (v == lower ? 1 : 0), v->hitStart};
    }
};

class SearchWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Shown().clear();
        previousSink = SetMessageSink(Record);
    }
    void TearDown() override {
        SetAllocFailAfter(0);
        SetMessageSink(previousSink);
    }
    MessageSink previousSink = nullptr;
};

}  // namespace search_test
