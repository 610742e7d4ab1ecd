#include "base/alloc.h"

#include <cstdlib>

#include "base/message.h"

namespace {
long g_failAfter = 0;  // countdown to one failing allocation
long g_failFrom = 0;   // countdown to the first of all failing allocations
bool g_failingAll = false;
AbortHandler g_abortHandler = nullptr;
void* g_abortContext = nullptr;

bool ShouldFail() {
    if (g_failingAll) return true;
    if (g_failFrom > 0 && --g_failFrom == 0) {
        g_failingAll = true;
        return true;
    }
    if (g_failAfter > 0 && --g_failAfter == 0) return true;
    return false;
}
}  // namespace

void* PlainAlloc(size_t size) {
    if (ShouldFail()) return nullptr;
    return std::malloc(size ? size : 1);
}

void PlainFree(void* block) {
    // free(nullptr) does nothing, but a checked build still takes a stack
    // trace for it; clean-ups free many null blocks.
    if (block) std::free(block);
}

void* AllocOrAbort(size_t size) {
    void* block = PlainAlloc(size);
    if (block) return block;
    MessageRequest box;
    box.text = u"There is not enough memory, aborting";
    box.caption = u"Error";
    box.icon = MessageIcon::Error;
    ShowMessage(box);
    if (g_abortHandler) g_abortHandler(g_abortContext);
    return nullptr;
}

void SetAllocFailAfter(long n) {
    g_failAfter = n > 0 ? n : 0;
}

void SetAllocFailFrom(long n) {
    g_failFrom = n > 0 ? n : 0;
    g_failingAll = false;
}

void SetAbortHandler(AbortHandler handler, void* context) {
    g_abortHandler = handler;
    g_abortContext = context;
}
