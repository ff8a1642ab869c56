// The route points of a world by name, for the AI's set-up: the world's
// named entity of that name when it is a route point.
#pragma once

#include "AILib/AIMapPoints.h"

namespace qlr {
class BaseWorld;
}

namespace game {

class WorldRoutePoints : public AIMapPoints {
public:
    explicit WorldRoutePoints(const qlr::BaseWorld& world) : m_world(world) {}

    const AIRoutePoint* FindRoutePoint(const char* name) const override;

private:
    const qlr::BaseWorld& m_world;
};

} // namespace game
