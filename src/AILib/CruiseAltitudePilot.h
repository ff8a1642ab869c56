// The flight pilot that lifts a Rizir to cruise height on long flat legs:
// when its goal lies more than 1.5 times as far away across as up or down,
// the goal is raised by what the Rizir lacks of 640 above the ground under
// it (or lowered by what it has above that). A drone's goal, an empty goal
// and an aircraft whose flight controller may not choose the altitude are
// left alone.
#pragma once

#include "AILib/UnitAI/WaypointSteering.h"

class AircraftPilotFace;
class Object;

class CruiseAltitudePilot : public WaypointSteering {
public:
    static constexpr float kCruiseHeight = 640.0f;
    static constexpr float kLegRatio = 1.5f;

    // Both outlive the pilot.
    CruiseAltitudePilot(Object& object, const AircraftPilotFace& unit);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

private:
    Object* m_object;
    const AircraftPilotFace* m_unit;
};
