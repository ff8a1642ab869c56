#include "AILib/AvoidanceState.h"

#include <cmath>
#include <utility>

ObjectRef AvoidanceState::StoreCollision(CollisionWarning warning, float now)
{
    ObjectRef displaced = std::move(m_collision.other);
    m_collision = std::move(warning);
    m_collisionTime = now;
    return displaced;
}

void AvoidanceState::StoreObstacle(const ObstacleWarning& warning, float now)
{
    m_obstacle = warning;
    m_obstacleTime = now;
}

void AvoidanceState::StoreBoundary(const BoundaryWarning& warning, float now)
{
    m_boundary = warning;
    m_boundaryTime = now;
}

CollisionWarning AvoidanceState::GetMostUrgent(float now)
{
    if (m_collision.IsSet() && std::fabs(now - m_collisionTime) > kExpiry)
        m_collision = CollisionWarning();
    if (m_obstacle.IsSet() && std::fabs(now - m_obstacleTime) > kExpiry)
        m_obstacle = ObstacleWarning();
    if (m_boundary.IsSet() && std::fabs(now - m_boundaryTime) > kExpiry)
        m_boundary = BoundaryWarning();

    enum class Pick { kNone, kCollision, kObstacle, kBoundary };
    Pick pick = Pick::kNone;
    float best = 3.4028235e38f;
    if (m_collision.IsSet()) {
        pick = Pick::kCollision;
        best = m_collision.time;
    }
    if (m_obstacle.IsSet() && m_obstacle.time < best) {
        pick = Pick::kObstacle;
        best = m_obstacle.time;
    }
    if (m_boundary.IsSet() && m_boundary.time < best)
        pick = Pick::kBoundary;

    CollisionWarning result;
    switch (pick) {
    case Pick::kCollision:
        result = m_collision;
        break;
    case Pick::kObstacle:
        result.point = m_obstacle.point;
        result.direction = m_obstacle.normal;
        result.time = m_obstacle.time;
        break;
    case Pick::kBoundary:
        result.point = m_boundary.point;
        result.direction = m_boundary.normal;
        result.time = m_boundary.time;
        break;
    case Pick::kNone:
        break;
    }
    return result;
}

void AvoidanceState::Release()
{
    m_collision = CollisionWarning();
    m_obstacle = ObstacleWarning();
    m_boundary = BoundaryWarning();
}
