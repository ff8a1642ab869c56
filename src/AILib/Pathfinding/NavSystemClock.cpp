#include "AILib/Pathfinding/NavSystemClock.h"

#include "core/qlr_timer.h"

NavSystemClock::NavSystemClock()
{
    qlr::Timer::Init();
}

std::uint64_t NavSystemClock::GetTicks() const
{
    return qlr::Timer::GetTicks();
}

std::uint64_t NavSystemClock::GetTicksPerSecond() const
{
    return qlr::Timer::GetFrequency();
}

NavSystemClock& NavSystemClock::Get()
{
    static NavSystemClock clock;
    return clock;
}
