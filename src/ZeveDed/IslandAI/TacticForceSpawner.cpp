#include "ZeveDed/IslandAI/TacticForceSpawner.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "AILib/Pathfinding/GameRandom.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Entities/Records/UnitRandomizerServices.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "core/qlr_logseam.h"

namespace game {

namespace {

// A group's points in list order, each with the formation slots it has
// left (at most MaxUnits).
struct Group {
    struct Source {
        SpawnPoint* point;
        long long slotsLeft;
    };
    std::vector<Source> sources;
    std::size_t next = 0;

    SpawnPoint* Current()
    {
        while (next < sources.size() && sources[next].slotsLeft <= 0)
            ++next;
        return next < sources.size() ? sources[next].point : nullptr;
    }
};

} // namespace

int TacticForceSpawner::SpawnTacticUnits(const Request& request, IslandTactic& tactic)
{
    Group groups[3];
    int mask = 0;
    for (int i = 0; i < 3; ++i) {
        for (SpawnPoint* point : request.points[i]) {
            if (!point)
                continue;
            const long long slots = static_cast<long long>(point->GetFormationWidth()) * point->GetFormationDepth() -
                                    point->GetFormationCounter();
            if (slots > 0)
                groups[i].sources.push_back({point, std::min<long long>(slots, MaxUnits)});
        }
        if (!groups[i].sources.empty())
            mask |= 1 << i;
    }
    mask &= request.unitTypes;

    UnitRandomizerServices& services = UnitRandomizerServices::Get();
    const int total = request.missingPower;
    double missing = request.missingPower;
    int spawned = 0;
    while (missing > 0.0 && spawned < MaxUnits && mask != 0) {
        const int remaining = IslandTactic::FloorBounded(missing);
        const int category = UnitRandomizerInstance::ChooseCategory(mask, remaining, total, 1.0f, 1.0f, 1.0f);
        if (category == UnitRandomizerInstance::CategoryNone)
            break;
        Group& group = groups[category];
        SpawnPoint* point = group.Current();
        if (!point) {
            mask &= ~(1 << category);
            continue;
        }
        const int worth = IslandTactic::FloorBounded(double(remaining) * (1.0 - double(request.spawnShare)));
        const int tier = UnitRandomizerInstance::ChooseTier(worth, request.techLevel, request.weightB, request.weightC);
        Group::Source& source = group.sources[group.next];
        auto* unit = dynamic_cast<InteractiveEntity*>(
            services.SpawnUnit(point, UnitRandomizerInstance::UnitTypes[category][tier]));
        if (!unit) {
            source.slotsLeft = 0;
            continue;
        }
        --source.slotsLeft;
        ++spawned;
        int budget = remaining;
        UnitRandomizerInstance::EquipRandom(unit, budget, request.primaryAttackType, request.spawnShare,
                                            request.techLevel);
        services.EnableItems(unit);
        services.GiveToIslandOwner(unit);
        const float skill = services.GetUnitSkill();
        const float range = services.GetUnitSkillRange();
        services.SetSkill(unit, std::clamp(RandomFloat(2.0f * range) + (skill - range), 0.0f, 1.0f));
        tactic.BindUnit(unit, true);
        missing -= double(unit->GetAttackPower()) + double(unit->GetDefense());
    }
    qlr::LogSeamF(0, "Island tactic %s: %d units spawned, %d power missing", tactic.GetName(), spawned,
                  missing > 0.0 ? IslandTactic::FloorBounded(missing) : 0);
    return spawned;
}

} // namespace game
