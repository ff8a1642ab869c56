// The Roridu's pilot that slows it down behind a moving unit it would
// otherwise run into, unless that unit has to give way. It reads the most
// urgent warning of the unit's avoidance state: for another object of a
// type the collision record does not ignore, due within the record's time
// plus 1.5 s of closest approach, and faster than 16, the facing's speed
// is scaled by (time to approach - 1.5) / the record's time: 0 when the
// other is due within 1.5 s, 1 at the record's time plus 1.5 s.
//
// Whom it yields to: another well ahead (cosine above 0.6 between the
// unit's heading and the way to the other) that is not coming head-on;
// one coming head-on, or one ahead and to the side (cosine above 0.2)
// moving the same way, only when the other's random value is the greater.
// Main (AI) thread only.
#pragma once

#include "AILib/UnitAI/MotionModifier.h"

class Object;

class RoriduYieldPilot : public MotionModifier {
public:
    // Less than this (AI seconds) from closest approach the unit stops.
    static constexpr float kStopTime = 1.5f;
    // An other this slow or slower is never yielded to.
    static constexpr float kSlowSpeed = 16.0f;
    // Cosines of the way to the other with the unit's heading: ahead, and
    // well ahead; and of the other's heading with the way back to the unit
    // above which it comes head-on.
    static constexpr float kAhead = 0.2f;
    static constexpr float kWellAhead = 0.6f;
    static constexpr float kHeadOn = 0.6f;

    explicit RoriduYieldPilot(Object& object);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;
};
