// The stretch of route a moving AI object is about to drive along, as an
// obstacle for others: the route's follower is its owner. Without a route,
// a follower or a living follower, and while the follower is too slow to
// look ahead (five times its speed below 1), every test is free. The route's
// lock is held while the tests read it. Its box is whatever the route's
// keeper stores there.
#pragma once

#include "AILib/ObstacleShape.h"

class ObstacleRoute;

class RouteObstacleShape : public ObstacleShape {
public:
    explicit RouteObstacleShape(ObstacleRoute* route);

    // The follower's index into the route points, -1 while none is passed.
    int GetLastPassedPoint() const { return m_lastPassed; }
    void SetLastPassedPoint(int index) { m_lastPassed = index; }
    void SetBox(const qlr::AAB& box) { m_box = box; }

    // Blocked when the nearest point of the stretch ahead lies closer than
    // the two agent radii together.
    bool IsFree(const qlr::Vector3& point, const Object* querying) const override;
    // Blocked when a segment of the stretch ahead comes within the two
    // agent radii of the segment; both hits are then the follower's
    // position.
    bool IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                       qlr::Vector3& secondHit, const Object* querying) const override;
    bool IsBoxFree(const qlr::AAB&, const qlr::Matrix43&, const Object*) const override { return true; }
    void GetWorldBox(qlr::AAB& out) const override { out = m_box; }
    void GetLocalBox(qlr::AAB& out) const override { out = m_box; }
    // The route's first point.
    void GetPosition(qlr::Vector3& out) const override;
    float GetPitch() const override { return 0.0f; }

private:
    // The follower when the route has one that lives, with its look-ahead
    // length; null when the shape is free everywhere.
    const Object* Follower(float& lookAhead) const;

    ObstacleRoute* m_route;
    qlr::AAB m_box = qlr::AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    int m_lastPassed = -1;
};
