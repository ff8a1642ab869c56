// The latest warnings the collision monitor wrote for an AI object: of a
// close approach with another object, of an obstacle ahead and of an edge
// of the flight box, each stamped with the AI time at which it was stored.
// A warning older than 700 ms is dropped when the most urgent one is
// asked for. Main thread only.
#pragma once

#include "AILib/CollisionWarning.h"
#include "AILib/UnitAI/BoundaryWarning.h"
#include "AILib/UnitAI/ObstacleWarning.h"

class AvoidanceState {
public:
    // A warning older than this (AI ms) is stale.
    static constexpr float kExpiry = 700.0f;

    // Copies of the warnings, stamped with now; a collision warning holds
    // its own reference on the other object. The reference the one before
    // held is handed back, for the caller to let go when it suits it.
    ObjectRef StoreCollision(CollisionWarning warning, float now);
    void StoreObstacle(const ObstacleWarning& warning, float now);
    void StoreBoundary(const BoundaryWarning& warning, float now);

    // Drops what is older than 700 ms at now, then answers the set warning
    // with the smallest time (a tie goes to the collision, then the
    // obstacle, then the boundary): the collision warning itself, or a
    // warning with no object, the point, the normal as its direction and
    // the time; all zero when none is set.
    CollisionWarning GetMostUrgent(float now);

    // Every warning goes (and the reference the collision warning held).
    void Release();

    const CollisionWarning& GetCollision() const { return m_collision; }
    const ObstacleWarning& GetObstacle() const { return m_obstacle; }
    const BoundaryWarning& GetBoundary() const { return m_boundary; }
    float GetCollisionTime() const { return m_collisionTime; }
    float GetObstacleTime() const { return m_obstacleTime; }
    float GetBoundaryTime() const { return m_boundaryTime; }

private:
    CollisionWarning m_collision;
    ObstacleWarning m_obstacle;
    BoundaryWarning m_boundary;
    float m_collisionTime = 0.0f;
    float m_obstacleTime = 0.0f;
    float m_boundaryTime = 0.0f;
};
