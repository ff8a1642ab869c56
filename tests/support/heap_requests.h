// Counts the heap requests made while it lives, refusing none: a test of
// how often an operation asks for memory (one request for a long text, not
// one per few characters).
#pragma once
#include <cstddef>

#include "plat_heap.h"

struct HeapRequests {
    long count = 0;
    HeapRequests()
    {
        plat::SetHeapFaultHook(
            [](size_t, void* user) {
                ++*static_cast<long*>(user);
                return false;
            },
            &count);
    }
    ~HeapRequests() { plat::SetHeapFaultHook(nullptr, nullptr); }
    HeapRequests(const HeapRequests&) = delete;
    HeapRequests& operator=(const HeapRequests&) = delete;
};
