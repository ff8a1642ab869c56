// A further point of an AI patrol route. It keeps nothing of its own: it
// has a utility when the route point's utility is not 0.
#pragma once

#include "ZeveDed/Entities/RoutePointBase.h"

namespace game {

class RoutePoint : public RoutePointBase {
public:
    RoutePoint(const qlr::Class* cls, const qlr::EntitySource* source) : RoutePointBase(cls, source) {}

    RoutePoint* AsRoutePoint() override { return this; }

    bool HasUtility() const { return GetUtility() != 0; }
};

} // namespace game
