// How long a job may run before it gives the scheduler back: started when
// the scheduler runs the job, expired once the budget has passed.
#pragma once

#include "AILib/Pathfinding/NavTimeSource.h"

class JobTimeSlice {
public:
    JobTimeSlice(const NavTimeSource& clock, float budgetMs) : m_clock(&clock), m_budget(budgetMs) {}

    void Start()
    {
        m_start = m_clock->GetMilliseconds();
        m_started = true;
    }
    bool IsExpired() const { return m_started && m_budget <= m_clock->GetMilliseconds() - m_start; }
    float GetBudget() const { return m_budget; }
    void SetClock(const NavTimeSource& clock) { m_clock = &clock; }

private:
    const NavTimeSource* m_clock;
    double m_start = 0.0;
    float m_budget;
    bool m_started = false;
};
