// One step of a unit's motion planning: a steering modifier or a pilot
// that rewrites the goal, the facing and the orientation (the direction to
// face) before the planner plans the motion from them. The planner runs its
// modifiers in the order the unit added them, so a later one sees what the
// earlier ones wrote.
#pragma once

#include "AILib/UnitAI/MotionFacing.h"
#include "AILib/UnitAI/MotionGoal.h"
#include "math/qlr_vector.h"

class ChannelOwner;

class MotionModifier {
public:
    MotionModifier() = default;
    MotionModifier(const MotionModifier&) = delete;
    MotionModifier& operator=(const MotionModifier&) = delete;
    virtual ~MotionModifier() = default;

    virtual void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
                       float timeSlice) = 0;
};
