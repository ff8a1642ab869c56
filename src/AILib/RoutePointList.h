// A fixed list of route points followed by an AI object, with the lock
// that guards them: the route that a route obstacle shape reads.
#pragma once

#include <vector>

#include "AILib/ObstacleRoute.h"

class RoutePointList : public ObstacleRoute {
public:
    RoutePointList(Object* follower, std::vector<qlr::Vector3> points);

    Object* GetFollower() const override { return m_follower; }
    qlr::CMutex& GetLock() const override { return m_lock; }
    int GetPointCount() const override { return static_cast<int>(m_points.size()); }
    qlr::Vector3 GetPoint(int index) const override { return m_points[static_cast<std::size_t>(index)]; }
    // Without a follower the zero vector; a list of one point answers that
    // point. The walk ends once the length covered passes maxLength - 4.
    qlr::Vector3 ClosestPointAhead(const qlr::Vector3& target, float& distance, int fromIndex,
                                   float maxLength) const override;

private:
    Object* m_follower;
    std::vector<qlr::Vector3> m_points;
    mutable qlr::CMutex m_lock;
};
