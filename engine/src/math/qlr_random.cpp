#include "math/qlr_random.h"

#include <atomic>

namespace qlr {

namespace {
// Relaxed atomic: the particle job thread draws too; one thread alone sees
// the same sequence as with a plain word.
std::atomic<uint32_t> g_sharedRandomState{0};
}

int NextRandom()
{
    uint32_t state = g_sharedRandomState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_sharedRandomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

float NextRandomUnit()
{
    return static_cast<float>(NextRandom()) * (1.0f / 32767.0f);
}

uint32_t GetRandomState()
{
    return g_sharedRandomState.load(std::memory_order_relaxed);
}

void SetRandomState(uint32_t state)
{
    g_sharedRandomState.store(state, std::memory_order_relaxed);
}

} // namespace qlr
