// Something an AI object's plan carries out. The plan takes a goal (it
// becomes the goal's plan, the goal hears OnAdded and is marked queued),
// starts it when it becomes the plan's current goal, updates it once per
// AI tick while it is current, asks it every tick whether it is done, and
// stops it when it stops being current or is done.
//
// Saved as "AIGL": the plan reference ("AIPL") and the two state bits,
// queued then running.
#pragma once

#include <cstdint>

#include "core/qlr_serialize.h"

class ActionPlan;

class AIGoal {
public:
    // The tags as a save's dump shows them ("AIGL", "AIPL"): the writer
    // puts a code's most significant byte first.
    static constexpr qlr::uint TAG_GOAL = qlr::MakeTypeCode('L', 'G', 'I', 'A');
    static constexpr qlr::uint TAG_PLAN = qlr::MakeTypeCode('L', 'P', 'I', 'A');
    // State bits.
    static constexpr std::uint8_t QUEUED = 1;
    static constexpr std::uint8_t RUNNING = 2;

    AIGoal() = default;
    AIGoal(const AIGoal&) = delete;
    AIGoal& operator=(const AIGoal&) = delete;

    // Once, when a plan takes the goal.
    virtual void OnAdded() {}
    virtual ~AIGoal() = default;
    virtual bool IsDone() = 0;
    // True while the goal still has work to do.
    virtual bool IsActive() = 0;
    // One AI tick while the goal is current; the slice in seconds.
    virtual void Update(float timeSlice) = 0;
    virtual void Start() { m_state = static_cast<std::uint8_t>(m_state | RUNNING); }
    virtual void Stop() { m_state = static_cast<std::uint8_t>(m_state & ~RUNNING); }
    // Offered the goal that follows this one in the queue: this goal when
    // it absorbed the next, the next when that absorbed this one, a new
    // goal that replaces both, or null when they stay apart.
    virtual AIGoal* Merge(AIGoal* next);

    // The plan's take step: the plan becomes the goal's, OnAdded, queued.
    void TakeInto(ActionPlan* plan);

    ActionPlan* GetPlan() const { return m_plan; }
    void SetPlan(ActionPlan* plan) { m_plan = plan; }
    std::uint8_t GetState() const { return m_state; }
    bool IsQueued() const { return (m_state & QUEUED) != 0; }
    bool IsRunning() const { return (m_state & RUNNING) != 0; }

protected:
    void WriteGoal(qlr::SerializeOutputAdapter& out) const;
    // The plan comes back only through a reader that vouches for it
    // (ActionPlanResolver).
    void ReadGoal(qlr::SerializeInputAdapter& in);

    ActionPlan* m_plan = nullptr;
    std::uint8_t m_state = 0;
};
