#include "ZeveDed/Session/SessionUnitRandomizerServices.h"

#include "ZeveDed/Entities/Buildings/SlotBuilding.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/DeployedUnitHandOver.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CampaignEvents.h"

namespace {

game::InteractiveEntity* Interactive(game::GameEntity* unit)
{
    return dynamic_cast<game::InteractiveEntity*>(unit);
}

// The side the current island's units are for: its owner, or the neutral
// side for an island no side holds (a unit is always spawned for a side).
qlr::Instance* IslandOwnerObject()
{
    game::InteractiveSession* session = game::InteractiveSession::Get();
    game::UnitOwner* owner = nullptr;
    if (!session || !session->GetCurrentIslandOwner(owner))
        return nullptr;
    if (!owner)
        owner = session->GetPlayerByNumber(0);
    return owner ? owner->GetOwnerObject() : nullptr;
}

} // namespace

bool SessionUnitRandomizerServices::PrepareUnit(game::GameEntity* spawner, int unitType)
{
    auto* building = dynamic_cast<game::SlotBuilding*>(spawner);
    if (!building)
        return false;
    building->PrepareUnit(unitType);
    return true;
}

game::GameEntity* SessionUnitRandomizerServices::SpawnUnit(game::GameEntity* spawner, int unitType)
{
    auto* point = dynamic_cast<game::SpawnPoint*>(spawner);
    return point ? point->SpawnInFormation(IslandOwnerObject(), unitType) : nullptr;
}

game::UnitRandomizerServices::UnitKind SessionUnitRandomizerServices::GetUnitKind(game::GameEntity* unit)
{
    game::InteractiveEntity* entity = Interactive(unit);
    if (entity && entity->IsOfClass("Rizir"))
        return UnitKind::Rizir;
    if (entity && entity->IsOfClass("Roridu"))
        return UnitKind::Roridu;
    return UnitKind::Other;
}

float SessionUnitRandomizerServices::GetDefense(game::GameEntity* unit)
{
    game::InteractiveEntity* entity = Interactive(unit);
    return entity ? entity->GetDefense() : 0.0f;
}

void SessionUnitRandomizerServices::EquipItem(game::GameEntity* unit, int item)
{
    if (game::InteractiveEntity* entity = Interactive(unit))
        entity->AddEquipmentByTemplate(item, false);
}

void SessionUnitRandomizerServices::EnableItems(game::GameEntity* unit)
{
    if (game::InteractiveEntity* entity = Interactive(unit))
        entity->EnableItems();
}

void SessionUnitRandomizerServices::SetSkill(game::GameEntity* unit, float skill)
{
    if (game::InteractiveEntity* entity = Interactive(unit))
        entity->SetSkill(skill);
}

void SessionUnitRandomizerServices::GiveToIslandOwner(game::GameEntity* unit)
{
    if (unit)
        unit->SetPlayer(IslandOwnerObject());
}

void SessionUnitRandomizerServices::JoinSquad(qlr::Instance* squad, game::GameEntity* unit)
{
    // The squad of an island defence is its parent entity's.
    if (auto* parent = dynamic_cast<game::GameEntity*>(squad); parent && unit)
        game::DeployedUnitHandOver::Get().AddSquadMember(parent, unit);
}

float SessionUnitRandomizerServices::GetUnitSkill()
{
    return CampaignEvents::GetUnitSkill();
}

float SessionUnitRandomizerServices::GetUnitSkillRange()
{
    return CampaignEvents::GetUnitSkillRange();
}
