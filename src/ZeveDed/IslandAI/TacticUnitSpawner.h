// The spawner of an island tactic's missing forces: given the tactic's
// spawn points by their spawn type (1, 2 and 3), the power still missing,
// the unit kinds it may spawn, the attack type they should favour, the
// share of the power one unit may take, the campaign's tech level and the
// two tier weights, it creates units at those points until the missing
// power is covered and binds each new unit to the tactic silently. It never
// spawns more units than the points have formation slots. The game chooses
// the one in use.
#pragma once

#include <vector>

namespace game {

class IslandTactic;
class SpawnPoint;

class TacticUnitSpawner {
public:
    struct Request {
        // By spawn type 1, 2 and 3.
        std::vector<SpawnPoint*> points[3];
        int missingPower = 0;
        int unitTypes = 0;
        int primaryAttackType = 0;
        float spawnShare = 0.0f;
        int techLevel = 0;
        float weightB = 0.0f;
        float weightC = 0.0f;
    };

    virtual ~TacticUnitSpawner() = default;

    // The spawner chosen for the process (none: nothing is spawned).
    static TacticUnitSpawner* Get();
    static void Choose(TacticUnitSpawner* spawner);

    // The number of units it spawned.
    virtual int SpawnTacticUnits(const Request& request, IslandTactic& tactic) = 0;
};

} // namespace game
