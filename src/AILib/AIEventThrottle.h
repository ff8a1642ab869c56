// An AI event that fires at most once per period of the AI world's time
// (milliseconds). It owns its event. A period above 66.666664 starts the
// time of the last firing at a random phase, a whole number of 33.333332
// steps below the period drawn from the game's generator, so that the
// throttles made together do not all fire in the same frame; a shorter
// period starts it at 0.
#pragma once

#include <memory>

#include "AILib/AIEvent.h"

class AIEventThrottle {
public:
    static constexpr float kPhaseStep = 33.333332f;
    static constexpr float kPhasedPeriod = 66.666664f;

    AIEventThrottle(std::unique_ptr<AIEvent> event, float period);
    // A queued event is withdrawn before it goes.
    ~AIEventThrottle();
    AIEventThrottle(const AIEventThrottle&) = delete;
    AIEventThrottle& operator=(const AIEventThrottle&) = delete;

    // False while the period is above 0 and the AI world's time lies less
    // than a period from the last firing (either way round: a clock that
    // went back does not stop it for ever). Otherwise the event is queued
    // with the AI manager (AIEventQueue; without one it is not queued), the
    // firing time becomes the current time, and true.
    bool Fire();

    AIEvent* GetEvent() const { return m_event.get(); }
    float GetPeriod() const { return m_period; }
    double GetLastFiring() const { return m_last; }

private:
    std::unique_ptr<AIEvent> m_event;
    float m_period;
    double m_last = 0.0;
};
