// Heads an object for a reference point at its effective maximum speed; an
// object whose profile turns along arcs turns its velocity towards that way
// by the limited turn instead of at once.
#pragma once

#include "AILib/SteeringBehaviour.h"

class SeekBehaviour : public SteeringBehaviour {
public:
    void Compute(SteeringOutput& out, SteeredObject& object) override;

    const qlr::Vector3& GetReferencePoint() const { return m_ReferencePoint; }
    void SetReferencePoint(const qlr::Vector3& point) { m_ReferencePoint = point; }
    // The velocity read by the last Compute.
    const qlr::Vector3& GetCurrentVelocity() const { return m_CurrentVelocity; }

private:
    qlr::Vector3 m_CurrentVelocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_ReferencePoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
};
