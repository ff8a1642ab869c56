// Stand-in: the spawner of an island tactic's missing forces until the
// unit spawner of the island defence takes it. It goes round the tactic's
// spawn points (type 1, then 2, then 3, in list order), spawning each
// point's default unit style for the current island's owner (the
// neutral side when nobody holds the island) on the
// point's next formation slot, until the units' power (attack power plus
// defence) covers what is missing. A point spawns at most as many units as
// it has formation slots left, and one without a default style or that
// refuses a unit spawns no more; one request spawns at most MaxUnits
// units. Each unit is bound to the tactic
// silently; the outcome is logged (the tactic, the units, the power left).
#pragma once

#include "ZeveDed/IslandAI/TacticUnitSpawner.h"

namespace game {

class StandInTacticUnitSpawner : public TacticUnitSpawner {
public:
    static constexpr int MaxUnits = 64;

    int SpawnTacticUnits(const Request& request, IslandTactic& tactic) override;

    // The units spawned so far, all tactics together.
    int GetSpawned() const { return m_spawned; }

private:
    int m_spawned = 0;
};

} // namespace game
