// The character pilot that snaps the direction a character faces to one of
// four directions relative to its travel direction, so that it has a walk,
// run, back or strafe animation to play: forward, backward, or either
// side. A mode is kept within a band of 0.08 around the switching points
// (forward is kept down to 0.42 of the travel direction, but regained only
// above 0.5), so the character does not flicker between two animations.
// Without a goal the mode returns to forward, and a direction to face
// that the character already faces is dropped.
#pragma once

#include <cstdint>

#include "AILib/UnitAI/MotionModifier.h"

class Object;

class CharacterFacingPilot : public MotionModifier {
public:
    enum Mode : std::int32_t { kForward = 0, kBackward = 1, kSideNegative = 2, kSidePositive = 3 };

    static constexpr float kSwitch = 0.5f;
    static constexpr float kBand = 0.08f;
    // Beyond this squared distance to the next point, the character faces
    // its goal.
    static constexpr float kFaceGoalDistanceSq = 160.0f;

    // The object outlives the pilot.
    explicit CharacterFacingPilot(Object& object);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

    std::int32_t GetMode() const { return m_mode; }

private:
    Object* m_object;
    std::int32_t m_mode = kForward;
};
