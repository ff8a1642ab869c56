#include "ZeveDed/Strategy/LockQuery.h"

#include <cmath>

#include "math/qlr_matrix.h"

namespace {

float Length(const qlr::Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

LockQuery& LockQuery::Get()
{
    static LockQuery query;
    return query;
}

float LockQuery::MeasureCone(const Cone& cone, const qlr::Vector3& origin, const qlr::Vector3& direction,
                             const qlr::Vector3& target, float radiusScale)
{
    const float maximum = cone.Maximum();
    const qlr::Vector3 start = origin + direction * cone.minimum;
    const float s = Length(target - start);
    // Only what lies ahead of the cone's start, within its range.
    if (!(Length(target - origin) > s) || !(s > cone.minimum && s < maximum))
        return 0.0f;
    const float f = (s - cone.minimum) / (maximum - cone.minimum);
    const float allowed = (cone.nearRadius + (cone.farRadius - cone.nearRadius) * f) * radiusScale;
    const qlr::Vector3 point = origin + direction * (cone.minimum + (maximum - cone.minimum) * f);
    const float distance = Length(target - point);
    return distance < allowed ? distance : 0.0f;
}

void LockQuery::Measure(const qlr::Matrix43& aim, int lockMode, const qlr::Vector3& target, float autoAim)
{
    const qlr::Vector3 origin = aim.m[3];
    qlr::Vector3 direction = aim.m[0];
    if (lockMode != 0)
        direction.z = 0.0f;
    m_lockDistance = MeasureCone(LockCone, origin, direction, target, 1.0f);
    m_nearDistance = MeasureCone(NearCone, origin, direction, target, autoAim);
}
