// The motion modifier that steers a unit straight at its next waypoint (or
// at the destination when the request has none): outside 1.5 arrival radii
// of the requested destination the goal becomes the point 640 from the
// navigation point toward it; within that range the goal is the waypoint
// itself and the move is reported reached (every update it stays there).
// Arrival is judged against the destination, never the waypoint.
//
// Distances are measured in the x-y plane for movement class 1 and in three
// dimensions for class 2, chosen when it is made; for any other class the
// modifier does nothing.
#pragma once

#include "AILib/UnitAI/MotionModifier.h"

class ChannelOwner;
class MoveTarget;

class WaypointSteering : public MotionModifier {
public:
    // The look-ahead toward a destination out of range.
    static constexpr float kLookAhead = 640.0f;
    // The arrival range, in arrival radii.
    static constexpr float kArrivalFactor = 1.5f;

    enum class Measure { kNone, kPlanar, kSpatial };

    explicit WaypointSteering(ChannelOwner& object);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

    Measure GetMeasure() const { return m_measure; }

    // The object's motion request; null without a motion channel.
    static MoveTarget* GetMotionRequest(const ChannelOwner& object);

private:
    Measure m_measure = Measure::kNone;
};
