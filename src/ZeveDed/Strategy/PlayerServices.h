// What a player's steps ask of the parts of the game around it that are not
// built yet: its mission statistics record (made and deleted), the readying
// of its units, the re-linking of its slots' units and the map placement of
// its buildings, the carrier and start units it spawns, the links to its
// carrier it drops with the world, its way-point markers on the HUD, the
// strategy camera it moves and the state of the game it reads. The player
// does its own share of each step first and then tells the services with
// its ID. The real parts implement it; Get answers the one chosen for the
// process.
#pragma once

namespace qlr {
class Entity;
} // namespace qlr

class PlayerServices {
public:
    virtual ~PlayerServices() = default;

    // The services the game's set-up chose (ChooseGameParts).
    static PlayerServices& Get();
    static void Choose(PlayerServices* services);

    virtual void PrepareStatistics(unsigned player) = 0;
    virtual void ReleaseStatistics(unsigned player) = 0;
    virtual void ReadyUnits(unsigned player) = 0;
    virtual void RefreshIslandLinks(unsigned player) = 0;
    virtual void SpawnStartUnits(unsigned player) = 0;
    virtual void DropCarrierLinks(unsigned player) = 0;
    virtual void ClearWaypoint(unsigned player) = 0;

    // The HUD's custom waypoint marker (a name on an entity) and its target
    // waypoint marker; the custom marker's entity (null: none).
    virtual void SetCustomWaypoint(unsigned player, const char* name, qlr::Entity* entity) = 0;
    virtual qlr::Entity* GetCustomWaypoint(unsigned player) const = 0;
    virtual void SetTargetWaypoint(unsigned player, const char* name, qlr::Entity* entity) = 0;
    virtual void ClearTargetWaypoint(unsigned player) = 0;
    // The strategy camera moves to the entity.
    virtual void TrackEntity(unsigned player, qlr::Entity* entity) = 0;
    // The game's strategy state changed (the analysis runs again).
    virtual void MarkStrategyDirty() = 0;
    // The game is in its state 1 (the carrier's island is the game's then).
    virtual bool IsGameStateOne() const = 0;
};
