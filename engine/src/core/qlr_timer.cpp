#include "core/qlr_timer.h"

#include "plat_time.h"

namespace qlr {

uint64 Timer::m_iFrequency = 0;
uint64 Timer::m_iBase = 0;

namespace {

struct TimeStack {
    int depth = 0;
    uint64 starts[Timer::MAX_DEPTH] = {};
};

thread_local TimeStack t_TimeStack;

} // namespace

void Timer::Init()
{
    if (m_iFrequency)
        return;
    m_iBase = plat::QueryPerformanceCounter();
    m_iFrequency = plat::QueryPerformanceFrequency();
}

uint64 Timer::GetTicks()
{
    return plat::QueryPerformanceCounter() - m_iBase;
}

double Timer::TicksToTime(uint64 ticks, int unit)
{
    return m_iFrequency ? static_cast<double>(ticks) / static_cast<double>(m_iFrequency) * unit : 0.0;
}

double Timer::GetTime(int unit)
{
    return TicksToTime(GetTicks(), unit);
}

void Timer::PushTime()
{
    TimeStack& s = t_TimeStack;
    if (s.depth < MAX_DEPTH)
        s.starts[s.depth++] = GetTicks();
}

uint64 Timer::PopTick(bool exclusive)
{
    TimeStack& s = t_TimeStack;
    if (s.depth == 0)
        return 0;
    uint64 elapsed = GetTicks() - s.starts[--s.depth];
    if (exclusive && s.depth > 0)
        s.starts[s.depth - 1] += elapsed;
    return elapsed;
}

double Timer::PopTime(int unit, bool exclusive)
{
    return TicksToTime(PopTick(exclusive), unit);
}

uint64 Timer::PopAndPushTick()
{
    TimeStack& s = t_TimeStack;
    if (s.depth == 0)
        return 0;
    uint64 now = GetTicks();
    uint64 elapsed = now - s.starts[s.depth - 1];
    s.starts[s.depth - 1] = now;
    return elapsed;
}

double Timer::PopAndPushTime(int unit)
{
    return TicksToTime(PopAndPushTick(), unit);
}

int Timer::GetDepth()
{
    return t_TimeStack.depth;
}

void BeginTimeMeasure() {}

void EndTimeMeasure(const char*) {}

} // namespace qlr
