#include "AILib/SphereHitZone.h"

namespace tideai {

SphereHitZone::SphereHitZone(const qlr::Vector3& centre, float radius, Object* owner, const char* name)
    : PointHitZone(centre, owner, name), m_radius(radius)
{
}

bool SphereHitZone::Contains(const qlr::Vector3& point)
{
    qlr::Vector3 position;
    GetPosition(position);
    return qlr::Vector3::DistanceSq(position, point) <= m_radius * m_radius;
}

} // namespace tideai
