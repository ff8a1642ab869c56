#include "standins/StandInTimeWarp.h"

#include <string>

#include "ZeveDed/Shell/GameConstants.h"
#include "standins/GameStandIns.h"

namespace gamestandins {

namespace {
constexpr int kTimeWarpFactor = 3246;
}

bool StandInTimeWarp::StartOrStop(bool start, bool timed)
{
    StepLog().push_back(std::string(start ? "TimeWarpStart" : "TimeWarpStop") + (timed ? " timed" : ""));
    m_target = start ? GetGameConstants().Get(kTimeWarpFactor, 1.0f) : 1.0f;
    if (!timed) {
        m_factor = m_target;
        m_elapsed = 1.0f;
    } else {
        m_from = m_factor;
        m_elapsed = 0.0f;
    }
    return true;
}

void StandInTimeWarp::Advance(float seconds)
{
    if (m_elapsed >= 1.0f)
        return;
    m_elapsed = seconds > 0.0f ? m_elapsed + seconds : m_elapsed;
    if (m_elapsed >= 1.0f) {
        m_elapsed = 1.0f;
        m_factor = m_target;
        return;
    }
    m_factor = m_from + (m_target - m_from) * m_elapsed;
}

} // namespace gamestandins
