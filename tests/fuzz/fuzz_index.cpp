// Arbitrary index bytes laid out in views of arbitrary size, font size and
// display mode, then clicked, toggled, scrolled, revealed, painted and
// resized with the tree state kept, and driven by the focus line's keys.
// Every walk must end inside the data, the view's counts must agree with its
// lines after every step, and the focus must rest on a shown entry's first
// line (or nowhere) with its rectangle inside the area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "index/index_focus.h"
#include "index/index_view.h"
#include "base/alloc.h"
#include "tests/support/fake_surface.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Params {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    int16_t Signed() {
        const uint8_t low = Byte();
        return static_cast<int16_t>(low | Byte() << 8);
    }
};

void CheckView(const IndexView* view) {
    Check(view->lineCount <= view->lineCapacity);
    Check(view->lines[view->lineCount].flags == 0);
    int shown = 0;
    for (int i = 0; i < view->lineCount; ++i) {
        const IndexLine& line = view->lines[i];
        Check(line.length > 0);
        Check(uint64_t(line.textOffset) + line.length < view->dataLength);
        Check(line.x >= view->left);
        if (i == 0) Check(!line.continuation);
        if (line.flags & kEntryShown) ++shown;
    }
    Check(shown == view->shownCount);
    Check(view->maxFirst <= view->shownCount);
    if (view->focus != kNoFocus) {
        Check(view->focus >= 0 && view->focus < view->lineCount);
        Check(!view->lines[view->focus].continuation);
        Check(view->lines[view->focus].flags & kEntryShown);
    }
    Rect box{};
    if (FocusBox(view, &box)) {
        Check(box.left >= view->left && box.right <= view->left + view->width && box.left < box.right);
        Check(box.top >= view->top && box.bottom <= view->top + view->height);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // 8 bytes of parameters, then the index data; the rest of the parameter
    // stream (clicks and keys) is read from the data's end backward.
    if (size < 8) return 0;
    Params p{bytes, 8};
    const int32_t width = p.Signed() % 600;
    const int32_t height = p.Signed() % 600;
    const uint8_t fontSize = p.Byte();
    const uint8_t modeByte = p.Byte();
    const int16_t reveal = p.Signed();

    FakeSurface dc;
    dc.recording = false;
    dc.defaultWidth = 1 + fontSize % 13;
    dc.metricsFn = [](const FontSpec* fontSpec) {
        TextMetrics m{20, 16, 4, 0, 0, 10, 20};
        if (fontSpec) m.tmHeight = fontSpec->height < 0 ? 0 : fontSpec->height % 64;
        return m;
    };
    const int32_t bases[] = {kDisplayBaseUnicode, kDisplayBaseLegacy, kDisplayBaseLegacyLatin};
    const DisplayMode mode{bases[modeByte % 3], (modeByte & 4) != 0};
    FontRecord font{u"Fuzz", fontSize % 40, mode.displayBase};
    IndexMarkers markers{reinterpret_cast<BitmapHandle>(1), reinterpret_cast<BitmapHandle>(2),
                         reinterpret_cast<BitmapHandle>(3)};
    IndexView* view =
        CreateIndexView(&dc, Rect{3, 2, 3 + width, 2 + height}, font, mode, markers, modeByte % 3);
    Check(view != nullptr);

    // Exactly the data's bytes, so a walk past them is caught.
    const size_t length = size - 8;
    auto* data = static_cast<uint8_t*>(PlainAlloc(length ? length : 1));
    std::memcpy(data, bytes + 8, length);
    const int result = LayoutIndex(view, data, uint32_t(length));
    if (result == kIndexDone) {
        CheckView(view);
        RevealArticle(view, reveal);
        FocusArticle(view, reveal);
        CheckView(view);
        Params steps{bytes + 8, length};
        for (int step = 0; step < 24; ++step) {
            const int16_t a = steps.Signed();
            const int16_t b = steps.Signed();
            switch (steps.Byte() % 9) {
                case 0: {
                    const int32_t r = HitTestIndex(view, a % 700, b % 700);
                    Check(r == NoLine || r <= int32_t(kIndexNumberMask));
                    break;
                }
                case 1:
                    if (view->lineCount) ToggleGroup(view, uint16_t(a) % view->lineCount);
                    break;
                case 2:
                    ScrollIndex(view, a, b & 3, (b & 4) != 0);
                    break;
                case 3: {
                    TreeSnapshot* s = SaveTreeState(view);
                    ResizeIndexView(view, a % 600, b % 600);
                    RestoreTreeState(view, s);
                    FreeTreeSnapshot(s);
                    break;
                }
                case 5:
                    MoveFocus(view, (a & 1) ? 1 : -1);
                    break;
                case 6:
                    if (a & 1)
                        OpenFocused(view, (b & 1) != 0);
                    else
                        CloseFocused(view, (b & 1) != 0);
                    break;
                case 7: {
                    const int32_t r = ActivateFocused(view);
                    Check(r <= int32_t(kIndexNumberMask) && r >= -int32_t(kIndexNumberMask));
                    if (view->lineCount && (b & 1)) FocusLine(view, uint16_t(a) % view->lineCount);
                    const int line = IndexLineAt(view, a % 700, b % 700);
                    Check(line >= -1 && line < view->lineCount);
                    break;
                }
                default:
                    PaintIndex(view, (a & 1) != 0);
                    Check(view->paintedCount <= view->shownCount);
                    break;
            }
            CheckView(view);
        }
    }
    DestroyIndexView(view, true);
    return 0;
}
