// The AI manager's side of the AI's events for the tests: a clock the test
// sets and the throttled-call queue the throttles register with; RunAll
// runs what waits, as the AI manager does at the end of its update.
#pragma once

#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/ThrottledCallQueue.h"

namespace ai_test {

struct TestEventQueue : AIEventQueue {
    // world and clock: the queue's task list's (see ThrottledCallQueue).
    explicit TestEventQueue(const NavWorldQuery* world = nullptr, const NavTimeSource* clock = nullptr)
        : calls(world, clock)
    {
    }
    float now = 0.0f;
    ThrottledCallQueue calls;
    float GetWorldTime() const override { return now; }
    ThrottledCallQueue* GetThrottledCalls() override { return &calls; }
    void RunAll() { calls.RunAll(); }
};

} // namespace ai_test
