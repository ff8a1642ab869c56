// The HUD's waypoint markers as a player sets them: the custom marker (a
// name on an entity), which the player's next waypoint is, and the target
// marker of its lock-on. Get answers the one the game's set-up chose.
#pragma once

namespace qlr {
class Entity;
} // namespace qlr

class PlayerWaypointMarkers {
public:
    virtual ~PlayerWaypointMarkers() = default;

    static PlayerWaypointMarkers& Get();
    static void Choose(PlayerWaypointMarkers* markers);

    virtual void SetCustomWaypoint(unsigned player, const char* name, qlr::Entity* entity) = 0;
    virtual void ClearWaypoint(unsigned player) = 0;
    // The custom marker's entity (null: none).
    virtual qlr::Entity* GetCustomWaypoint(unsigned player) const = 0;
    virtual void SetTargetWaypoint(unsigned player, const char* name, qlr::Entity* entity) = 0;
    virtual void ClearTargetWaypoint(unsigned player) = 0;
};
