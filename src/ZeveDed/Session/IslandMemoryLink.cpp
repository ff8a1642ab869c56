#include "ZeveDed/Session/IslandMemoryLink.h"

#include <cmath>
#include <cstring>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/IslandForces.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/IslandNamedObjects.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/MemorableBuilding.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "world/qlr_baseworld.h"

int IslandMemoryLink::GetCurrentIsland()
{
    const IslandModel* current = m_game.GetCurrentIsland();
    for (int i = 0; current; ++i) {
        const IslandModel* island = m_game.GetIsland(i);
        if (!island)
            break;
        if (island == current)
            return i;
    }
    return -1;
}

float IslandMemoryLink::GetRepairRateMultiplier(int index)
{
    // The island's entity in the strategy world keeps the rate the scripts
    // set; an island without one, or a rate that is no number, recovers at
    // the plain rate.
    const IslandModel* island = m_game.GetIsland(index);
    auto* entity = island ? dynamic_cast<game::IslandModel*>(island->GetEntity()) : nullptr;
    const float rate = entity ? entity->GetRepairRateMultiplier() : 1.0f;
    return std::isfinite(rate) && rate >= 0.0f ? rate : 1.0f;
}

float IslandMemoryLink::GetGameParameter(int row)
{
    return GetGameConstants().Get(row, 0.0f);
}

bool IslandMemoryLink::GetCommandCenterBuildMinutes(float& minutes)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CBuildingTemplateList* list = store ? store->GetBuildingList() : nullptr;
    if (!list)
        return false;
    for (const CBuildingTemplate* building : list->GetRecords())
        if (building && !IsDummyRecord(*building) && building->Type == 1) {
            minutes = building->BuildSpeed;
            return true;
        }
    return false;
}

float IslandMemoryLink::GetGlobalForceMultiplier()
{
    // Outside a campaign no script scales the forces: they count as they
    // are.
    return GetCampaign() ? CampaignEvents::GetGlobalForceMultiplier() : 1.0f;
}

std::vector<IslandMemoryLink::ForceGroup> IslandMemoryLink::GetForceGroups()
{
    return m_game.GetIslandForces().GetGroups();
}

std::vector<IslandMemoryLink::AIObject> IslandMemoryLink::GetAIObjects()
{
    std::vector<AIObject> objects;
    for (const game::EntityAI* ai : game::EntityAI::All())
        objects.push_back({ai->m_typeCode, ai->GetEntity()});
    return objects;
}

bool IslandMemoryLink::DescribeEntity(game::GameEntity* entity, game::MemoryEntityView& view)
{
    auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity);
    if (!interactive)
        return false;
    view = game::MemoryEntityView();
    view.id = interactive->GetID();
    view.health = interactive->GetHealth();
    view.destroyed = (interactive->GetTraits() & game::InteractiveEntity::Wreck) != 0;
    view.carrier = interactive->IsCarrier();
    view.unit = interactive->IsUnit();
    view.defense = interactive->GetDefense();
    view.attackPower = interactive->GetAttackPower();
    const game::EntityBasic* owner = interactive->GetOwner();
    const game::UnitOwner* player = owner ? owner->GetPlayer() : nullptr;
    view.owner = player ? static_cast<std::uint8_t>(player->GetOwnerId()) : 255;
    view.regenerating = interactive->CanRegenerate();
    if (const auto* building = dynamic_cast<const game::MemorableBuilding*>(entity)) {
        view.buildingType = building->GetBuildingType();
        view.templateId = building->GetBuildingTemplateId();
        view.repairMinutes = building->GetFullRepairMinutes();
    }
    return true;
}

game::GameEntity* IslandMemoryLink::FindEntity(std::uint32_t id)
{
    qlr::BaseWorld* world = m_game.GetActionWorld();
    return world ? dynamic_cast<game::GameEntity*>(world->FindEntityByID(id)) : nullptr;
}

game::GameEntity* IslandMemoryLink::GetCommandCenter()
{
    return m_game.GetCommandCenter();
}

void IslandMemoryLink::DeactivateUnit(game::GameEntity* unit)
{
    if (unit)
        unit->Deactivate();
}

void IslandMemoryLink::RestoreEntity(game::GameEntity* entity, const game::RememberedEntity& record, float fraction)
{
    auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity);
    if (!interactive)
        return;
    interactive->SetHealth(1.0f);
    if (fraction < 1.0f)
        interactive->ApplyDamage(1.0f - fraction, interactive->GetPosition(), 0.0f);
    if (auto* building = dynamic_cast<game::MemorableBuilding*>(entity)) {
        building->RestoreFromMemory(fraction, record.regenerating, record.destroyed, record.templateId);
        if (game::UnitOwner* player = m_game.FindPlayerById(record.owner))
            interactive->SetOwnerPlayer(player, player->GetOwnerObject());
    }
}

void IslandMemoryLink::RebuildBuilding(int island, const game::RememberedEntity& record)
{
    qlr::LogSeamF(1, "Island %d builds again: building type %d, template %d, player %u", island, record.buildingType,
                  record.templateId, static_cast<unsigned>(record.owner));
    if (IslandModel* model = m_game.GetIsland(island))
        model->BuildAgain(record, dynamic_cast<VHPlayer*>(m_game.FindPlayerById(record.owner)));
}

std::vector<game::RememberedEntity> IslandMemoryLink::TakeRebuiltBuildings()
{
    IslandModel* island = m_game.GetCurrentIsland();
    return island ? island->TakeRebuiltBuildings() : std::vector<game::RememberedEntity>();
}

void IslandMemoryLink::ApplyNamedRecovery(const std::string& name, float first, float second)
{
    if (!m_game.GetIslandNamedObjects().SetLevels(GetCurrentIsland(), name, first, second))
        qlr::LogSeamF(1, "Island object \"%s\" is not on the island: its recovery to %g and %g is dropped", name.c_str(),
                      first, second);
}

void IslandMemoryLink::RunCustomData(const char* method)
{
    const bool save = method && std::strcmp(method, "SaveCustomData") == 0;
    if (GetCampaign()) {
        if (save)
            CampaignEvents::SaveCustomData();
        else
            CampaignEvents::LoadCustomData();
    }
    static ScriptEvent saveWorld("SaveCustomData");
    static ScriptEvent loadWorld("LoadCustomData");
    qlr::BaseWorld* world = m_game.GetActionWorld();
    if (world && world->GetWorldEntity())
        (save ? saveWorld : loadWorld).Raise(world->GetWorldEntity());
}
