#include "AILib/RouteObstacleShape.h"

#include <cfloat>
#include <cmath>

#include "AILib/Object.h"
#include "AILib/ObstacleRoute.h"
#include "math/qlr_distance.h"

namespace {

// The look-ahead is this many times the follower's speed.
constexpr float kRouteLookAheadFactor = 5.0f;

float RouteLength2D(const qlr::Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

RouteObstacleShape::RouteObstacleShape(ObstacleRoute* route) : ObstacleShape(nullptr), m_route(route) {}

const Object* RouteObstacleShape::Follower(float& lookAhead) const
{
    const Object* follower = m_route ? m_route->GetFollower() : nullptr;
    if (!follower || !follower->IsAlive())
        return nullptr;
    qlr::Vector3 velocity;
    follower->GetVelocityLocked(velocity);
    lookAhead = kRouteLookAheadFactor * velocity.Length();
    return lookAhead < 1.0f ? nullptr : follower;
}

bool RouteObstacleShape::IsFree(const qlr::Vector3& point, const Object* querying) const
{
    float lookAhead = 0.0f;
    const Object* follower = IsIgnoredBy(querying) ? nullptr : Follower(lookAhead);
    if (!follower)
        return true;
    m_route->GetLock().Lock();
    float distance = FLT_MAX;
    m_route->ClosestPointAhead(point, distance, m_lastPassed, lookAhead);
    m_route->GetLock().Unlock();
    return !(RadiusOf(querying) + RadiusOf(follower) > distance);
}

bool RouteObstacleShape::IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                                       qlr::Vector3& secondHit, const Object* querying) const
{
    float lookAhead = 0.0f;
    const Object* follower = IsIgnoredBy(querying) ? nullptr : Follower(lookAhead);
    if (!follower)
        return true;
    // The radii's sum is squared to be compared with the squared distance.
    const float reach = RadiusOf(querying) + RadiusOf(follower);
    const float reachSq = reach * reach;
    const qlr::Segment query(from, to);
    qlr::Vector3 position;
    follower->GetPositionLocked(position);

    m_route->GetLock().Lock();
    bool blocked = false;
    float left = lookAhead;
    qlr::Vector3 current = position;
    const int count = m_route->GetPointCount();
    for (int i = m_lastPassed + 1; i < count && left > 0.0f && !blocked; ++i) {
        qlr::Vector3 next = m_route->GetPoint(i);
        const float length = RouteLength2D(next - current);
        if (length > left) {
            next = current + (next - current) * (left / length);
            left = 0.0f;
        } else {
            left -= length;
        }
        blocked = reachSq >= qlr::SegmentSegmentSqrDist(query, qlr::Segment(current, next));
        current = next;
    }
    m_route->GetLock().Unlock();
    if (!blocked)
        return true;
    firstHit = position;
    secondHit = position;
    return false;
}

void RouteObstacleShape::GetPosition(qlr::Vector3& out) const
{
    out = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!m_route)
        return;
    m_route->GetLock().Lock();
    if (m_route->GetPointCount() > 0)
        out = m_route->GetPoint(0);
    m_route->GetLock().Unlock();
}
