#include "AILib/UnitAI/AIEventThrottle.h"

#include <cmath>

#include "AILib/UnitAI/AIEventQueue.h"
#include "ZeveDed/Core/Helpers.h"

AIEventThrottle::AIEventThrottle(std::unique_ptr<AIEvent> event, float period)
    : m_event(std::move(event)), m_period(period)
{
    if (m_period > kPhasedPeriod) {
        const int steps = static_cast<int>(std::floor(m_period / kPhaseStep));
        m_last = static_cast<double>(RandomInt(steps)) * static_cast<double>(kPhaseStep);
    }
}

AIEventThrottle::~AIEventThrottle()
{
    if (AIEventQueue* queue = AIEventQueue::Get(); queue && m_event)
        queue->Withdraw(m_event.get());
}

bool AIEventThrottle::Fire()
{
    AIEventQueue* queue = AIEventQueue::Get();
    const double now = queue ? queue->GetWorldTime() : 0.0;
    if (m_period > 0.0f && std::fabs(now - m_last) < static_cast<double>(m_period))
        return false;
    if (queue && m_event)
        queue->Queue(m_event.get());
    m_last = now;
    return true;
}
