#include "ZeveDed/Shell/StepTimes.h"

#include "core/qlr_timer.h"

void StepTimes::Begin()
{
    if (!qlr::Timer::IsInitialized())
        qlr::Timer::Init();
    m_starts.push_back(qlr::Timer::GetTime(1000));
}

void StepTimes::End(const char* label)
{
    if (m_starts.empty())
        return;
    const double start = m_starts.back();
    m_starts.pop_back();
    m_steps.emplace_back(label, qlr::Timer::GetTime(1000) - start);
}

StepTimes& GetStepTimes()
{
    static StepTimes times;
    return times;
}
