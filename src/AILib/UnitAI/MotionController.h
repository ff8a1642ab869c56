// The processor of a unit's motion channel: each update it hands the
// motion request (its destination in mode 1, else none; its orientation
// and speed factor) to the unit's motion planner, which plans into the
// answer's motion state, then passes the request's behaviour bits on and
// finishes the answer (speed, direction and axis from the state). An empty
// request stops the planned velocity before planning.
#pragma once

#include "AILib/UnitAI/ControlProcessor.h"
#include "AILib/UnitAI/MotionPlanner.h"

class MotionController : public ControlProcessor {
public:
    MotionController() = default;

    void Process(ChannelOwner& object, ControlInput& input, ControlOutput& output, float timeSlice) override;

    // The unit adds its modifiers here.
    MotionPlanner& GetPlanner() { return m_planner; }
    const MotionPlanner& GetPlanner() const { return m_planner; }

private:
    MotionPlanner m_planner;
};
