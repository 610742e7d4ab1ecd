#include "base/alloc.h"

#include <atomic>
#include <cstdlib>

#include "base/message.h"

namespace {
// Atomic: the search's worker threads allocate too.
std::atomic<long> g_failAfter{0};  // countdown to one failing allocation
std::atomic<long> g_failFrom{0};   // countdown to the first of all failing allocations
std::atomic<bool> g_failingAll{false};
std::atomic<unsigned long> g_failed{0};
AbortHandler g_abortHandler = nullptr;
void* g_abortContext = nullptr;

// Counts down a positive countdown; true for the step that reaches 0.
bool CountDown(std::atomic<long>& countdown) {
    long v = countdown.load(std::memory_order_relaxed);
    while (v > 0)
        if (countdown.compare_exchange_weak(v, v - 1, std::memory_order_relaxed)) return v == 1;
    return false;
}

bool ShouldFail() {
    if (g_failingAll.load(std::memory_order_relaxed)) return true;
    if (CountDown(g_failFrom)) {
        g_failingAll.store(true, std::memory_order_relaxed);
        return true;
    }
    return CountDown(g_failAfter);
}
}  // namespace

void* PlainAlloc(size_t size) {
    void* block = ShouldFail() ? nullptr : std::malloc(size ? size : 1);
    if (!block) g_failed.fetch_add(1, std::memory_order_relaxed);
    return block;
}

unsigned long FailedAllocations() {
    return g_failed.load(std::memory_order_relaxed);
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
    g_failAfter.store(n > 0 ? n : 0);
}

void SetAllocFailFrom(long n) {
    g_failFrom.store(n > 0 ? n : 0);
    g_failingAll.store(false);
}

void SetAbortHandler(AbortHandler handler, void* context) {
    g_abortHandler = handler;
    g_abortContext = context;
}
