#include "standins/StandInCpuInfo.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

unsigned StandInCpuInfo::GetFeatures() const
{
    unsigned bits = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Every 64-bit x86 processor has the time-stamp counter, conditional
    // moves, the page attribute table, MMX, SSE and SSE2.
    bits |= 1u << 0 | 1u << 1 | 1u << 2;
    if (__builtin_cpu_supports("sse"))
        bits |= 1u << 3;
    if (__builtin_cpu_supports("sse2"))
        bits |= 1u << 4;
    if (__builtin_cpu_supports("mmx"))
        bits |= 1u << 6;
#else
    bits = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6;
#endif
    return bits;
}

CpuInfo* MakeCpuInfo()
{
    return new StandInCpuInfo();
}

} // namespace gamestandins
