// The spawner of an island tactic's missing forces. The unit randomizer
// chooses every unit: the spawn group that builds it (spawn type 1 is group
// A, 2 group B, 3 group C; a group without a point is never chosen, nor one
// the tactic's unit-type mask leaves out), its tier, its weapons within its
// share of the power and its skill. The group's points take the units in
// list order, each up to its formation slots left; a point that refuses a
// unit builds no more. Each unit goes to the island's owner and is bound to
// the tactic silently, and its power (attack power plus defence) comes off
// what is missing. One request spawns at most MaxUnits units; the outcome
// is logged (the tactic, the units, the power left).
#pragma once

#include "ZeveDed/IslandAI/TacticUnitSpawner.h"

namespace game {

class TacticForceSpawner : public TacticUnitSpawner {
public:
    static constexpr int MaxUnits = 64;

    int SpawnTacticUnits(const Request& request, IslandTactic& tactic) override;
};

} // namespace game
