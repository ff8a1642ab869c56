// The players' services until the statistics, the units, the islands'
// slots and buildings and the map markers take them: each step is noted in
// the step log as "Player <ID> <step>".
#pragma once

#include "ZeveDed/Strategy/PlayerServices.h"

class StandInPlayerServices : public PlayerServices {
public:
    void PrepareStatistics(unsigned player) override { Note(player, "PrepareStatistics"); }
    void ReleaseStatistics(unsigned player) override { Note(player, "ReleaseStatistics"); }
    void ReadyUnits(unsigned player) override { Note(player, "ReadyUnits"); }
    void RefreshIslandLinks(unsigned player) override { Note(player, "RefreshIslandLinks"); }
    void SpawnStartUnits(unsigned player) override { Note(player, "SpawnStartUnits"); }
    void DropCarrierLinks(unsigned player) override { Note(player, "DropCarrierLinks"); }
    void ClearWaypoint(unsigned player) override { Note(player, "ClearWaypoint"); }

private:
    static void Note(unsigned player, const char* step);
};
