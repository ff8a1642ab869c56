// What a waypoint marker asks of the game beyond the camera: whether a
// saved game is loading, where the player is, where an entity's marker
// stands, the entity of a saved identifier and the world point of a
// strategic-map point.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
}

class HudWaypointServices {
public:
    virtual ~HudWaypointServices() = default;
    virtual bool IsLoadingGame() const = 0;
    // The translation of the player's current unit, else of the current
    // camera.
    virtual qlr::Vector3 GetPlayerPosition() const = 0;
    // The point a marker of the entity stands at: an interactive entity
    // with a position of its own 32 above its translation, a dummy point
    // its ground position; zero for anything else.
    virtual qlr::Vector3 GetTargetPosition(qlr::Entity* entity) const = 0;
    // The entity's own HUD point.
    virtual qlr::Vector3 GetHudPoint(qlr::Entity* entity) const = 0;
    // The entity of the game world with that identifier, or none.
    virtual qlr::Entity* FindEntity(std::uint32_t id) const = 0;
    // A strategic-map point lifted to the terrain.
    virtual qlr::Vector3 MapPointToWorld(const qlr::Vector2& point) const = 0;
};
