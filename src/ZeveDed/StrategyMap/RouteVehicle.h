// What a route follower moves: a naval vehicle's heading on the map, which
// the follower turns toward the route, whether it sails slowly (its slow
// value is not positive), the speed report it is given each step, and its
// map position (where a follower without a route leaves it).
#pragma once

#include "ZeveDed/Core/AngleValue.h"
#include "math/qlr_vector.h"

namespace strategymap {

class RouteVehicle {
public:
    virtual ~RouteVehicle() = default;
    virtual AngleValue& GetRouteHeading() = 0;
    virtual bool IsSailingSlow() const = 0;
    virtual void ReportRouteSpeed(float speed) = 0;
    virtual qlr::Vector3 GetRouteMapPosition() const = 0;
};

} // namespace strategymap
