// What times the AI events as the deferred-call queue runs them.
#pragma once

namespace game {

// Told how long each call took to run, in milliseconds.
class AIEventClock {
public:
    virtual ~AIEventClock() = default;
    virtual void CountRun(double milliseconds) = 0;
};

} // namespace game
