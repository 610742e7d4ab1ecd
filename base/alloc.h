// The one place every allocation of the reader goes through, so that tests can
// make the N-th allocation fail and exercise each out-of-memory path.
#pragma once
#include <cstddef>

// Plain allocation: failure returns nullptr and the caller silently abandons.
void* PlainAlloc(size_t size);
void PlainFree(void* block);

// Guarded allocation: on failure shows "There is not enough memory, aborting",
// runs the abort handler (the reader's save-and-quit) and returns nullptr.
void* AllocOrAbort(size_t size);

// How many allocations have failed in this process, tests' included: a
// caller tells a load that failed for lack of memory, which may work later,
// from damaged data by whether this moved.
unsigned long FailedAllocations();

// Test hook: the n-th allocation from now (1 = the next) fails; 0 disables.
// Counts both PlainAlloc and AllocOrAbort.
void SetAllocFailAfter(long n);
// Test hook: every allocation from the n-th on fails (0 disables).
void SetAllocFailFrom(long n);

// What AllocOrAbort runs after its message, with the context given here; the
// reader window sets its save-and-quit. Null (the default) does nothing.
using AbortHandler = void (*)(void* context);
void SetAbortHandler(AbortHandler handler, void* context);
