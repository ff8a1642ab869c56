// What a player's steps through a world's life ask of the game around it:
// its mission statistics record (made and deleted), the readying of its
// units, the re-linking of its slots' units with the map placement of its
// buildings, the start units it spawns and the links to its carrier it
// drops with the world. The player does its own share of each step first
// and then tells the steps with its ID. Get answers the one the game's
// set-up chose.
#pragma once

class PlayerWorldSteps {
public:
    virtual ~PlayerWorldSteps() = default;

    static PlayerWorldSteps& Get();
    static void Choose(PlayerWorldSteps* steps);

    virtual void PrepareStatistics(unsigned player) = 0;
    virtual void ReleaseStatistics(unsigned player) = 0;
    virtual void ReadyUnits(unsigned player) = 0;
    virtual void RefreshIslandLinks(unsigned player) = 0;
    virtual void SpawnStartUnits(unsigned player) = 0;
    virtual void DropCarrierLinks(unsigned player) = 0;
};
