// A point of a patrol route as the AI reads it from the world when the
// world is loaded: its name and position, the name of the point that
// follows it (empty: none) and whether it is a utility point. The first
// point of a route also carries the route's settings.
#pragma once

#include "math/qlr_vector.h"

class AIRoutePoint {
public:
    virtual ~AIRoutePoint() = default;

    virtual const char* GetRoutePointName() const = 0;
    virtual qlr::Vector3 GetRoutePointPosition() const = 0;
    virtual const char* GetNextPointName() const = 0;
    virtual bool IsUtilityPoint() const = 0;

    // Whether the point starts a route; only then the settings below are
    // the route's.
    virtual bool IsRouteStart() const { return false; }
    virtual int GetRouteUnitFilter() const { return 0; }
    virtual bool IsRoutePingPong() const { return false; }
    virtual int GetRouteCapacity() const { return 1; }
};
