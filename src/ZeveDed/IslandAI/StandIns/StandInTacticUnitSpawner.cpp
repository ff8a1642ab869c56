#include "ZeveDed/IslandAI/StandIns/StandInTacticUnitSpawner.h"

#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "core/qlr_logseam.h"

namespace game {

int StandInTacticUnitSpawner::SpawnTacticUnits(const Request& request, IslandTactic& tactic)
{
    struct Source {
        SpawnPoint* point;
        int slotsLeft;
    };
    std::vector<Source> sources;
    for (const auto& list : request.points)
        for (SpawnPoint* point : list) {
            if (!point || point->GetDefaultStyle() == SpawnPoint::NoStyle)
                continue;
            const long long slots = static_cast<long long>(point->GetFormationWidth()) * point->GetFormationDepth() -
                                    point->GetFormationCounter();
            if (slots > 0)
                sources.push_back({point, slots < MaxUnits ? static_cast<int>(slots) : MaxUnits});
        }
    qlr::Instance* owner = nullptr;
    UnitOwner* islandOwner = nullptr;
    if (InteractiveSession* session = InteractiveSession::Get(); session && session->GetCurrentIslandOwner(islandOwner))
        owner = islandOwner ? islandOwner->GetOwnerObject() : nullptr;
    // An island nobody holds is defended by the neutral side.
    if (InteractiveSession* session = InteractiveSession::Get(); session && !owner)
        if (UnitOwner* neutral = session->GetPlayerByNumber(0))
            owner = neutral->GetOwnerObject();
    double missing = request.missingPower;
    int spawned = 0;
    bool spawning = true;
    while (missing > 0.0 && spawning && spawned < MaxUnits) {
        spawning = false;
        for (Source& source : sources) {
            if (missing <= 0.0 || spawned >= MaxUnits)
                break;
            if (source.slotsLeft <= 0)
                continue;
            --source.slotsLeft;
            auto* unit = dynamic_cast<InteractiveEntity*>(
                source.point->SpawnInFormation(owner, source.point->GetDefaultStyle()));
            if (!unit) {
                source.slotsLeft = 0;
                continue;
            }
            spawning = true;
            ++spawned;
            missing -= double(unit->GetAttackPower()) + double(unit->GetDefense());
            tactic.BindUnit(unit, true);
        }
    }
    m_spawned += spawned;
    qlr::LogSeamF(0, "Island tactic %s: %d units spawned, %d power missing", tactic.GetName(), spawned,
              missing > 0.0 ? IslandTactic::FloorBounded(missing) : 0);
    return spawned;
}

} // namespace game
