#include "AILib/Pathfinding/NavSystemClock.h"

#include "core/qlr_timer.h"

NavSystemClock::NavSystemClock()
{
    qlr::Timer::Init();
}

std::uint64_t NavSystemClock::GetTicks() const
{
    if (m_held.load())
        return m_heldAt.load();
    return qlr::Timer::GetTicks();
}

void NavSystemClock::Hold(bool hold)
{
    if (hold && !m_held.load())
        m_heldAt.store(qlr::Timer::GetTicks());
    m_held.store(hold);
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
