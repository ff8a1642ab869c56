// Turns an object to face a point: the heading and pitch changes from the
// object's movement state to the direction from its steering origin to the
// point, the shorter way round.
#pragma once

#include "AILib/SteeringBehaviour.h"

class FaceBehaviour : public SteeringBehaviour {
public:
    void Compute(SteeringOutput& out, SteeredObject& object) override;

    const qlr::Vector3& GetPoint() const { return m_Point; }
    void SetPoint(const qlr::Vector3& point) { m_Point = point; }

private:
    qlr::Vector3 m_Point = qlr::Vector3(0.0f, 0.0f, 0.0f);
};
