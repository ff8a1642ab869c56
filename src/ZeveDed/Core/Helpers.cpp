#include "ZeveDed/Core/Helpers.h"

#include <atomic>
#include <cfenv>
#include <cmath>

int Round(double x)
{
    // The default rounding mode rounds halfway values to even.
    return static_cast<int>(std::nearbyint(x));
}

int TruncateToInt(double x)
{
    return static_cast<int>(x);
}

float ScaleBy32(float x)
{
    return x * 32.0f;
}

bool BitSet::Test(const uint8_t* bits, unsigned index)
{
    return (bits[index / 8] >> (index % 8)) & 1u;
}

namespace {
std::atomic<uint32_t> g_seed{0};
}

void SetRandomSeed(uint32_t seed)
{
    g_seed.store(seed);
}

int RandomValue()
{
    uint32_t seed = g_seed.load();
    uint32_t next;
    do
        next = seed * 214013u + 2531011u;
    while (!g_seed.compare_exchange_weak(seed, next));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

int RandomInt(int n)
{
    return static_cast<int>(static_cast<int64_t>(n) * RandomValue() / 32768);
}
