#include "math/qlr_random.h"

namespace qlr {

namespace {
uint32_t g_sharedRandomState = 0;
}

int NextRandom()
{
    g_sharedRandomState = g_sharedRandomState * 214013u + 2531011u;
    return static_cast<int>((g_sharedRandomState >> 16) & 0x7FFFu);
}

float NextRandomUnit()
{
    return static_cast<float>(NextRandom()) * (1.0f / 32767.0f);
}

uint32_t GetRandomState()
{
    return g_sharedRandomState;
}

void SetRandomState(uint32_t state)
{
    g_sharedRandomState = state;
}

} // namespace qlr
