// Lets an AI reaction run at most once per period of the AI world's time
// (milliseconds). It owns the reaction's callback; a run it lets through
// goes to the AI manager's throttled-call queue, which runs it at once
// while it is running its calls and otherwise at the end of the AI update.
// A period above 66.666664 starts the time of the last run at a random
// phase, a whole number of 33.333332 steps below the period drawn from the
// game's generator, so that the throttles made together do not all fire in
// the same frame; a shorter period starts it at 0.
#pragma once

#include <memory>

#include "ZeveDed/Core/Helpers.h"

class AIEventThrottle {
public:
    static constexpr float kPhaseStep = 33.333332f;
    static constexpr float kPhasedPeriod = 66.666664f;

    AIEventThrottle(std::unique_ptr<ICallback> callback, float period);
    // A run that still waits in the queue is withdrawn first.
    ~AIEventThrottle();
    AIEventThrottle(const AIEventThrottle&) = delete;
    AIEventThrottle& operator=(const AIEventThrottle&) = delete;

    // False while the period is above 0 and the AI world's time lies less
    // than a period from the last run (either way round: a clock that went
    // back does not stop it for ever). Otherwise the run is handed to the
    // queue (without one nothing runs), the last run becomes now, and true.
    bool Fire();
    // Invokes the callback; what the queue does with a run.
    void RunCallback();

    ICallback* GetCallback() const { return m_callback.get(); }
    float GetPeriod() const { return m_period; }
    float GetLastRun() const { return m_lastRun; }

private:
    std::unique_ptr<ICallback> m_callback;
    float m_period;
    float m_lastRun = 0.0f;
};
