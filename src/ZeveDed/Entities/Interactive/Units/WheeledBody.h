// What a wheeled unit asks of its raycast vehicle body: its wheels' count,
// contacts, angles and suspension, the engine force, brake and steering of
// each wheel and the body's speed. The engine's Bullet vehicle answers
// (BulletWheeledBody); a wheel index at or past the count is ignored by the
// setters and answers zero or false.
#pragma once

#include "physics/qlr_bulletvehicle.h"

namespace game {

class WheeledBody {
public:
    virtual ~WheeledBody() = default;

    virtual unsigned GetNumWheels() const = 0;
    // False without contact; the point and suspension length are written
    // in any case (engine units).
    virtual bool GetWheelContact(unsigned index, qlr::WheelContactInfo& info) const = 0;
    virtual void ApplyEngineForce(unsigned index, float force) = 0;
    virtual void SetBrake(unsigned index, float brake) = 0;
    virtual void SetSteering(unsigned index, float angle) = 0;
    virtual float GetSteering(unsigned index) const = 0;
    // km/h; negative when moving backwards.
    virtual float GetSpeed() const = 0;
    // The wheel's accumulated rolling angle (radians).
    virtual float GetWheelAngle(unsigned index) const = 0;
    // Metres.
    virtual float GetWheelSuspensionLength(unsigned index) const = 0;
    // The lowest point the wheel can reach (engine units).
    virtual qlr::Vector3 GetWheelEndPosition(unsigned index) const = 0;
};

} // namespace game
