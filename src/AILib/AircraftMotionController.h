// The motion processor of the drone and the Rizir. It plans like the plain
// motion controller, with three differences: it steers at the request's
// point whenever the request is not empty (whatever its mode), it does not
// pass the request's behaviour bits on to the answer, and it turns a
// look-at point into the direction to face. An aircraft whose gun is fixed
// to the airframe must pitch to aim, so with a weapon whose fire is
// enabled the direction to the point is turned about the world's y axis
// by the pitch the gun still lacks (the gun's own pitch against the pitch
// from the gun to the point); without one it simply faces the point.
#pragma once

#include "AILib/UnitAI/MotionController.h"

class AircraftPilotFace;
class Object;

class AircraftMotionController : public MotionController {
public:
    // Both outlive the controller (the unit owns the object that owns it).
    AircraftMotionController(Object& object, const AircraftPilotFace& unit);

    void Process(ChannelOwner& object, ControlInput& input, ControlOutput& output, float timeSlice) override;

private:
    Object* m_object;
    const AircraftPilotFace* m_unit;
};
