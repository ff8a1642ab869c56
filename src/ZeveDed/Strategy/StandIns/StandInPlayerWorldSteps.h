// The players' world steps until the mission statistics, the units'
// readying, the islands' slots and buildings and the start units take
// them: each step is noted in the step log as "Player <ID> <step>".
#pragma once

#include <string>

#include "ZeveDed/Strategy/PlayerWorldSteps.h"

class StandInPlayerWorldSteps : public PlayerWorldSteps {
public:
    void PrepareStatistics(unsigned player) override { Note(player, "PrepareStatistics"); }
    void ReleaseStatistics(unsigned player) override { Note(player, "ReleaseStatistics"); }
    void ReadyUnits(unsigned player) override { Note(player, "ReadyUnits"); }
    void RefreshIslandLinks(unsigned player) override { Note(player, "RefreshIslandLinks"); }
    void SpawnStartUnits(unsigned player) override { Note(player, "SpawnStartUnits"); }
    void DropCarrierLinks(unsigned player) override { Note(player, "DropCarrierLinks"); }

private:
    static void Note(unsigned player, const std::string& step);
};
