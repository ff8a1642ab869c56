// The motion planner of a unit's motion controller: it keeps the steering
// goal, the facing, the orientation and the speed of the current update
// and an ordered list of motion modifiers (owned, appended by the unit).
//
// Update starts the goal at the requested destination (its next point the
// same, no headings), takes the requested orientation, and starts the
// facing at no direction with the requested speed factor times the state's
// speed scale (the unit's top speed). An object that may not move (no
// navigation info, or movement class 0) has its goal, facing and
// orientation cleared. Every modifier then reshapes them in list order,
// and the motion is planned into the state:
// - velocity: zero for an empty goal; otherwise the facing's speed along
//   the facing's vector when it is set, else straight at the goal's point
//   from the navigation point (in the x-y plane for movement class 1, whose
//   height the ground gives), slowed so that one time slice does not carry
//   the unit past the point;
// - angles: the heading (angle1, about z) and the elevation (angle2) of the
//   orientation when it is set, else of the velocity; with neither the
//   angles are kept. With a turn rate in the state (radians a second) each
//   angle turns at most rate times the time slice (seconds) per update.
#pragma once

#include <memory>
#include <vector>

#include "AILib/UnitAI/MotionFacing.h"
#include "AILib/UnitAI/MotionGoal.h"
#include "AILib/UnitAI/MotionModifier.h"
#include "math/qlr_vector.h"

class ChannelOwner;
struct MotionState;

class MotionPlanner {
public:
    MotionPlanner() = default;
    MotionPlanner(const MotionPlanner&) = delete;
    MotionPlanner& operator=(const MotionPlanner&) = delete;
    ~MotionPlanner();

    // Appended after the modifiers already there; owned from here. A null
    // modifier is not taken.
    void AddModifier(std::unique_ptr<MotionModifier> modifier);
    std::size_t GetModifierCount() const { return m_modifiers.size(); }
    MotionModifier* GetModifier(std::size_t index) const
    {
        return index < m_modifiers.size() ? m_modifiers[index].get() : nullptr;
    }

    void Update(ChannelOwner& object, const qlr::Vector3& destination, const qlr::Vector3& orientation, float speed,
                MotionState& state, float timeSlice);

    // Whether the object moves at all: it has navigation info of a moving
    // class.
    static bool MayMove(const ChannelOwner& object);

    const MotionGoal& GetGoal() const { return m_goal; }
    const MotionFacing& GetFacing() const { return m_facing; }
    const qlr::Vector3& GetOrientation() const { return m_orientation; }
    float GetSpeed() const { return m_speed; }

private:
    void Plan(const ChannelOwner& object, MotionState& state, float timeSlice) const;

    MotionGoal m_goal;
    MotionFacing m_facing;
    qlr::Vector3 m_orientation{0.0f, 0.0f, 0.0f};
    float m_speed = 0.0f;
    std::vector<std::unique_ptr<MotionModifier>> m_modifiers;
};
