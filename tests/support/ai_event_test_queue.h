// The AI manager's side of the AI's events for the tests: a clock the test
// sets, the events queued (each once, in order), and RunAll, which runs the
// events that wait.
#pragma once

#include <algorithm>
#include <vector>

#include "AILib/UnitAI/AIEvent.h"
#include "AILib/UnitAI/AIEventQueue.h"

namespace ai_test {

struct TestEventQueue : AIEventQueue {
    double now = 0.0;
    std::vector<AIEvent*> queued;
    double GetWorldTime() const override { return now; }
    void Queue(AIEvent* event) override
    {
        if (std::find(queued.begin(), queued.end(), event) == queued.end())
            queued.push_back(event);
    }
    void Withdraw(AIEvent* event) override
    {
        queued.erase(std::remove(queued.begin(), queued.end(), event), queued.end());
    }
    void RunAll()
    {
        std::vector<AIEvent*> due;
        due.swap(queued);
        for (AIEvent* event : due)
            event->Run();
    }
};

} // namespace ai_test
