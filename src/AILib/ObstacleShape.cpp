#include "AILib/ObstacleShape.h"

#include <cmath>

#include "AILib/ObstacleOwner.h"

ObstacleShape::ObstacleShape(int kind, float value) : m_kind(kind), m_value(value) {}

bool ObstacleShape::IsClearFor(const ObstacleShape& shape, const ObstacleOwner* agent, const qlr::Vector3& centre,
                               float radius)
{
    if (agent && agent == shape.m_owner)
        return true;
    if (!shape.IsActive())
        return true;
    qlr::Vector3 at = centre;
    if (shape.m_owner) {
        qlr::Vector3 v = shape.m_owner->GetCurrentVelocity();
        if (std::fabs(v.x) >= kMovingSpeed || std::fabs(v.y) >= kMovingSpeed || std::fabs(v.z) >= kMovingSpeed) {
            v.Normalize();
            at = at + v * radius;
        }
    }
    return shape.IsSphereClear(at, radius, agent);
}
