// What a player's steps ask of the parts of the game around it that are not
// built yet: its mission statistics record (made and deleted), the readying
// of its units, the re-linking of its slots' units and the map placement of
// its buildings, the carrier and start units it spawns, the links to its
// carrier it drops with the world, and its way-point marker. The player
// does its own share of each step first and then tells the services with
// its ID. The real parts implement it; Get answers the one chosen for the
// process.
#pragma once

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
};
