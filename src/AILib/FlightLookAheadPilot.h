// The flight pilot that looks 640 ahead of a drone or a Rizir. It
// sidesteps the most urgent contact the collision monitor warned of
// (turning off a contact met head-on), then sets the goal 640 from the
// unit toward it and lifts it over whatever the navigation shapes report
// there and one and two goal-distances further on, plus the unit's
// clearance. A Rizir that would fly into the ground just ahead climbs
// straight up instead. The goal never ends above the unit's ceiling; with
// no navigation shapes at all it drops to height 0.
#pragma once

#include "AILib/AvoidanceSteering.h"

class AircraftPilotFace;
class Object;

class FlightLookAheadPilot : public AvoidanceSteering {
public:
    // How far ahead the goal is set (ai_rizirLookFwd).
    static constexpr float kLookForward = 640.0f;
    // A contact this nearly head-on (cosine) is passed at this turn.
    static constexpr float kOpposed = -0.9f;
    static constexpr float kContactTurnDegrees = 60.0f;

    // Both outlive the pilot.
    FlightLookAheadPilot(Object& object, const AircraftPilotFace& unit);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

private:
    void SidestepContact(MotionGoal& goal, const qlr::Vector3& position);

    Object* m_owner;
    const AircraftPilotFace* m_unit;
};
