// The players' waypoints on the heads-up display: the custom waypoint is
// the HUD frame's custom marker, the lock-on target its target marker. A
// marker set takes the name as its label and the entity as its target and
// shows as far as the frame asks it to; the HUD is made for it when there
// is none yet. Clearing and reading ask only a HUD that exists (nothing,
// or no entity, without one). The HUD shows the controlled player's
// markers; its players ask only for that one. Each custom waypoint set is
// told in the log as "Player <ID>: waypoint "<name>" shown on <entity>".
#pragma once

#include <functional>

#include "ZeveDed/Strategy/PlayerWaypointMarkers.h"

class HudFrame;

namespace frontend {

class HudPlayerWaypoints : public PlayerWaypointMarkers {
public:
    // The frame of the HUD; make: the HUD is made when there is none.
    using FrameFinder = std::function<HudFrame*(bool make)>;

    // Over the UI manager's HUD.
    HudPlayerWaypoints();
    explicit HudPlayerWaypoints(FrameFinder finder) : m_find(std::move(finder)) {}

    void SetCustomWaypoint(unsigned player, const char* name, qlr::Entity* entity) override;
    void ClearWaypoint(unsigned player) override;
    qlr::Entity* GetCustomWaypoint(unsigned player) const override;
    void SetTargetWaypoint(unsigned player, const char* name, qlr::Entity* entity) override;
    void ClearTargetWaypoint(unsigned player) override;

private:
    FrameFinder m_find;
};

} // namespace frontend
