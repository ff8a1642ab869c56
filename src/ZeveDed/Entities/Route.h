// The first point of an AI patrol route, with the route's settings: which
// units it takes (the unit filter), whether it is run back and forth and
// how many units it takes.
#pragma once

#include "ZeveDed/Entities/RoutePointBase.h"

namespace game {

class Route : public RoutePointBase {
public:
    Route(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    Route* AsRoute() override { return this; }
    using GameEntity::Serialize;
    // Unit filter, ping-pong, capacity (u32 each), then the route point's
    // record.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    int GetUnitFilter() const { return m_unitFilter; }
    bool IsPingPong() const { return m_pingPong != 0; }
    int GetCapacity() const { return m_capacity; }

    // The route's settings as the AI's set-up reads them.
    bool IsRouteStart() const override { return true; }
    int GetRouteUnitFilter() const override { return m_unitFilter; }
    bool IsRoutePingPong() const override { return IsPingPong(); }
    int GetRouteCapacity() const override { return m_capacity; }

private:
    void ReadRouteKeys(const qlr::EntitySource* source);

    int m_unitFilter = 0;
    int m_pingPong = 0;
    int m_capacity = 1;
};

} // namespace game
