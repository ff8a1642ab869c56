#include "AILib/SphereObstacleShape.h"

#include <algorithm>
#include <cmath>

#include "AILib/Object.h"

namespace {

float SphereSqrDistance2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool SphereWithinSpan(float value, float a, float b)
{
    return value >= std::min(a, b) && value <= std::max(a, b);
}

} // namespace

SphereObstacleShape::SphereObstacleShape(const qlr::Vector3& centre, float radius, const qlr::Terrain* terrain)
    : ObstacleShape(terrain), m_centre(centre), m_radius(radius)
{
    SetCentre(centre);
}

bool SphereObstacleShape::IsFree(const qlr::Vector3& point, const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    const float reach = m_radius + RadiusOf(querying);
    return reach * reach < SphereSqrDistance2D(point, m_centre);
}

bool SphereObstacleShape::IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                                        qlr::Vector3& secondHit, const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    if (std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f) {
        firstHit = zero;
        secondHit = zero;
        return IsFree(from, querying);
    }
    // from + t (dx, dy) on the circle of radius R + r.
    const float reach = m_radius + RadiusOf(querying);
    const float ox = from.x - m_centre.x;
    const float oy = from.y - m_centre.y;
    const float a = dx * dx + dy * dy;
    const float b = 2.0f * (dx * ox + dy * oy);
    const float c = ox * ox + oy * oy - reach * reach;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return true;
    float t[2];
    int count = 1;
    if (discriminant < 0.00001f) {
        t[0] = -b / (2.0f * a);
    } else {
        const float root = std::sqrt(discriminant);
        t[0] = (-b - root) / (2.0f * a);
        t[1] = (-b + root) / (2.0f * a);
        count = 2;
    }
    auto pointAt = [&](float at) { return qlr::Vector3(from.x + at * dx, from.y + at * dy, 0.0f); };
    auto withinSegment = [&](const qlr::Vector3& p) {
        return SphereWithinSpan(p.x, from.x, to.x) && SphereWithinSpan(p.y, from.y, to.y);
    };
    const qlr::Vector3 first = pointAt(t[0]);
    if (!withinSegment(first)) {
        firstHit = zero;
        return true;
    }
    firstHit = first;
    secondHit = zero;
    if (count == 2) {
        const qlr::Vector3 second = pointAt(t[1]);
        if (withinSegment(second))
            secondHit = second;
    }
    return false;
}

bool SphereObstacleShape::IsBoxFree(const qlr::AAB& box, const qlr::Matrix43& transform,
                                    const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    const qlr::Vector3 a = transform.TransformPoint(box.min);
    const qlr::Vector3 b = transform.TransformPoint(box.max);
    // A turned box can bring its corners out the other way round on an
    // axis: each axis's span runs from the smaller to the larger.
    const float x = std::clamp(m_centre.x, std::min(a.x, b.x), std::max(a.x, b.x));
    const float y = std::clamp(m_centre.y, std::min(a.y, b.y), std::max(a.y, b.y));
    return m_radius * m_radius < SphereSqrDistance2D(qlr::Vector3(x, y, 0.0f), m_centre);
}

void SphereObstacleShape::FindDetour(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                                     std::vector<qlr::Vector3>& out) const
{
    std::vector<qlr::Vector3> outline;
    const float step = 2.0f * 3.14159265358979f / 8.0f;
    for (int i = 0; i < 8; ++i)
        outline.emplace_back(m_centre.x + m_radius * std::sin(float(i) * step),
                             m_centre.y + m_radius * std::cos(float(i) * step), start.z);
    DetourAround(start, end, margin, outline, out);
}

void SphereObstacleShape::GetLocalBox(qlr::AAB& out) const
{
    out = qlr::AAB(-m_radius, -m_radius, -m_radius, m_radius, m_radius, m_radius);
}

void SphereObstacleShape::GetPosition(qlr::Vector3& out) const
{
    if (const Object* owner = GetOwnerObject())
        owner->GetPositionLocked(out);
    else
        out = m_centre;
}

void SphereObstacleShape::SetCentre(const qlr::Vector3& centre)
{
    m_centre = centre;
    const qlr::Vector3 half(m_radius, m_radius, m_radius);
    m_box = qlr::AAB(centre - half, centre + half);
}
