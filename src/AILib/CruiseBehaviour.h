// Keeps the speed of an object's movement at a target: the velocity along
// its current direction at the target speed (at most the effective maximum),
// while the object moves and its speed is off the target.
#pragma once

#include "AILib/SteeringBehaviour.h"

class CruiseBehaviour : public SteeringBehaviour {
public:
    void Compute(SteeringOutput& out, SteeredObject& object) override;

    float GetTargetSpeed() const { return m_TargetSpeed; }
    void SetTargetSpeed(float speed) { m_TargetSpeed = speed; }
    // The velocity read by the last Compute.
    const qlr::Vector3& GetCurrentVelocity() const { return m_CurrentVelocity; }

private:
    qlr::Vector3 m_CurrentVelocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_TargetSpeed = 0.0f;
};
