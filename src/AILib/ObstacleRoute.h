// The route of a moving AI object as its route obstacle shape reads it: the
// object that follows it, the lock that guards its points, the points, and
// the point of the stretch ahead nearest to a target. The path-following
// code's paths implement it.
#pragma once

#include "core/qlr_thread.h"
#include "math/qlr_vector.h"

class Object;

class ObstacleRoute {
public:
    virtual Object* GetFollower() const = 0;
    virtual qlr::CMutex& GetLock() const = 0;
    virtual int GetPointCount() const = 0;
    virtual qlr::Vector3 GetPoint(int index) const = 0;
    // Heights taken as 0: the point nearest (x-y) to the target of the
    // stretch from the follower's position through the points after
    // fromIndex, cut off at maxLength of x-y length; its x-y distance goes
    // to distance.
    virtual qlr::Vector3 ClosestPointAhead(const qlr::Vector3& target, float& distance, int fromIndex,
                                           float maxLength) const = 0;

protected:
    ~ObstacleRoute() = default;
};
