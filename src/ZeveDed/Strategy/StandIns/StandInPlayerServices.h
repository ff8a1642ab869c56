// The players' services until the statistics, the units, the islands'
// slots and buildings, the map markers, the HUD's waypoint markers and the
// strategy camera take them: each step is noted in the step log as
// "Player <ID> <step>" (a waypoint with its name and its entity's, a
// tracked entity with its name), and the run's log tells each waypoint
// shown and each new subject of the camera; the custom waypoint's entity is
// kept by serial for each player. Every control mode is allowed and selection is
// never forbidden; the game is never in its state 1.
#pragma once

#include <map>
#include <string>

#include "ZeveDed/Strategy/PlayerServices.h"
#include "world/qlr_entityref.h"

class StandInPlayerServices : public PlayerServices {
public:
    void PrepareStatistics(unsigned player) override { Note(player, "PrepareStatistics"); }
    void ReleaseStatistics(unsigned player) override { Note(player, "ReleaseStatistics"); }
    void ReadyUnits(unsigned player) override { Note(player, "ReadyUnits"); }
    void RefreshIslandLinks(unsigned player) override { Note(player, "RefreshIslandLinks"); }
    void SpawnStartUnits(unsigned player) override { Note(player, "SpawnStartUnits"); }
    void DropCarrierLinks(unsigned player) override { Note(player, "DropCarrierLinks"); }
    void ClearWaypoint(unsigned player) override;
    void SetCustomWaypoint(unsigned player, const char* name, qlr::Entity* entity) override;
    qlr::Entity* GetCustomWaypoint(unsigned player) const override;
    void SetTargetWaypoint(unsigned player, const char* name, qlr::Entity* entity) override;
    void ClearTargetWaypoint(unsigned player) override { Note(player, "ClearTarget"); }
    void TrackEntity(unsigned player, qlr::Entity* entity) override;
    void MarkStrategyDirty() override { ++strategyDirty; }
    bool IsGameStateOne() const override { return false; }

    unsigned strategyDirty = 0;

private:
    static void Note(unsigned player, const std::string& step);
    std::map<unsigned, qlr::EntityRef> m_waypoints;
    std::map<unsigned, unsigned> m_tracked;
};
