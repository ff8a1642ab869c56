#include "ZeveDed/Multiplayer/ThrottleState.h"

#include <algorithm>

void ThrottleState::Reset()
{
    m_beforeStep = m_level = m_previous;
    m_settle = 0.0f;
    m_stepped = false;
}

void ThrottleState::FeedAxis(float x)
{
    if (x != 0.0f && m_lastRaw == 0.0f)
        Step(x < 0.0f ? -1.0f : 1.0f);
    m_lastRaw = x;
}

void ThrottleState::Step(float direction)
{
    if (direction != 0.0f && m_lastRaw == 0.0f) {
        if (m_settle == 0.0f)
            m_stepped = true;
        m_beforeStep = m_previous;
        m_level = std::clamp(m_level + direction / 8.0f, 0.0f, 1.0f);
        m_settle = 0.0f;
    }
    m_netSteps += direction;
}

void ThrottleState::Settle()
{
    if (m_level == m_previous)
        m_settle = 0.0f;
    else
        m_previous = m_level;
}
