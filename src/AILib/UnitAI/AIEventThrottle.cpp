#include "AILib/UnitAI/AIEventThrottle.h"

#include <cmath>

#include "AILib/Pathfinding/GameRandom.h"
#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/ThrottledCallQueue.h"

namespace {

ThrottledCallQueue* ChosenCalls()
{
    AIEventQueue* face = AIEventQueue::Get();
    return face ? face->GetThrottledCalls() : nullptr;
}

} // namespace

AIEventThrottle::AIEventThrottle(std::unique_ptr<ICallback> callback, float period)
    : m_callback(std::move(callback)), m_period(period)
{
    if (m_period > kPhasedPeriod) {
        const float steps = std::floor(m_period / kPhaseStep);
        // The game's generator gives max itself for its largest draw; the
        // phase stays below the last whole step.
        const float end = steps * kPhaseStep;
        const float phase = RandomFloat(steps) * kPhaseStep;
        m_lastRun = phase < end ? phase : std::nextafter(end, 0.0f);
    }
}

AIEventThrottle::~AIEventThrottle()
{
    if (ThrottledCallQueue* calls = ChosenCalls())
        calls->Withdraw(this);
}

bool AIEventThrottle::Fire()
{
    AIEventQueue* face = AIEventQueue::Get();
    const float now = face ? face->GetWorldTime() : 0.0f;
    if (m_period > 0.0f && std::fabs(now - m_lastRun) < m_period)
        return false;
    // The time is taken before the run is handed over: while the queue
    // runs its calls it runs this one at once, and a callback that fires
    // its own throttle again must find it closed.
    m_lastRun = now;
    if (ThrottledCallQueue* calls = face ? face->GetThrottledCalls() : nullptr)
        calls->Enqueue(this);
    return true;
}

void AIEventThrottle::RunCallback()
{
    if (m_callback)
        m_callback->Invoke();
}
