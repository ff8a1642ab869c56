#include "ZeveDed/Entities/StandIns/StandInIslandDefence.h"

#include <string>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "core/qlr_logseam.h"

namespace game {

void StandInIslandDefence::DefendIsland(const std::string& island, const std::vector<GameEntity*>& spawners)
{
    UnitRandomizerInstance::Groups groups;
    GameEntity** slots[3] = {&groups.a, &groups.b, &groups.c};
    std::string named;
    UnitRandomizerInstance description;
    UnitRandomizerInstance::Force& force = description.GetForce();
    int used = 0;
    for (GameEntity* spawner : spawners) {
        if (!spawner || used == 3)
            continue;
        *slots[used] = spawner;
        force.mask |= 1 << used;
        const char* name = spawner->GetName();
        named += std::string(named.empty() ? "" : ", ") + char('A' + used) + " " + (name && *name ? name : "-");
        ++used;
    }
    if (used == 0) {
        qlr::LogSeamF(0, "Island defence of %s: no spawn point, nothing spawned", island.c_str());
        return;
    }
    ++m_defences;
    description.SetGroups(groups);
    force.force = ForcePoints;
    force.focus = Focus;
    force.tech = TechLevel;
    force.fraction = Fraction;
    force.weight0 = 1.0f;
    force.weight2 = 1.0f;
    std::vector<GameEntity*> spawned;
    UnitRandomizerInstance::SpawnForceNow(description.GetGroups(), nullptr, force, &spawned);
    qlr::LogSeamF(0, "Island defence of %s: %d points over groups %s, %zu units spawned", island.c_str(), ForcePoints,
                  named.c_str(), spawned.size());
}

} // namespace game
