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
    m_started = start;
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

// States: 0 stopped, 5 started, 1 starting and 3 stopping over time.
TimeWarpController::SavedState StandInTimeWarp::GetSavedState() const
{
    SavedState state = m_kept;
    const bool changing = m_elapsed < 1.0f;
    state.factor = m_factor;
    state.state = m_started ? (changing ? 1 : 5) : (changing ? 3 : 0);
    state.from = changing ? m_from : 0.0f;
    state.progress = changing ? m_elapsed : 0.0f;
    state.timed = changing;
    return state;
}

void StandInTimeWarp::RestoreSavedState(const SavedState& state)
{
    StepLog().push_back("RestoreTimeWarp " + std::to_string(state.state));
    m_kept = state;
    m_started = state.state == 1 || state.state == 2 || state.state == 5;
    m_target = m_started ? GetGameConstants().Get(kTimeWarpFactor, 1.0f) : 1.0f;
    m_factor = state.factor;
    const bool changing = state.timed && state.progress >= 0.0f && state.progress < 1.0f;
    m_from = changing ? state.from : m_factor;
    m_elapsed = changing ? state.progress : 1.0f;
}

} // namespace gamestandins
