// One registration of a throttle's run in the throttled-call queue: a task
// of the queue's task list whose step invokes its throttle's callback. Free
// (no throttle) while it waits to be reused; a free call's step does
// nothing.
#pragma once

#include "AILib/Pathfinding/TimeSlicedJob.h"

class AIEventThrottle;

class ThrottledCall : public TimeSlicedJob {
public:
    explicit ThrottledCall(JobScheduler* tasks) : TimeSlicedJob(tasks) {}

    bool Step() override;

    void SetTarget(AIEventThrottle* throttle) { m_target = throttle; }
    AIEventThrottle* GetTarget() const { return m_target; }

private:
    AIEventThrottle* m_target = nullptr;
};
