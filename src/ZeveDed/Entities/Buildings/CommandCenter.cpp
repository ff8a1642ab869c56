#include "ZeveDed/Entities/Buildings/CommandCenter.h"

#include <cmath>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Shell/BuildingServices.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

IslandBuildingGame& CentreIsland()
{
    return IslandBuildingGame::Get();
}

bool HoldsAnyOf(GameEntity* unit, const int* items, int count)
{
    auto* holder = dynamic_cast<InteractiveEntity*>(unit);
    for (int i = 0; holder && i < count; ++i)
        if (holder->HasEquip(items[i]))
            return true;
    return false;
}

} // namespace

CommandCenter::CommandCenter(const qlr::Class* cls, const qlr::EntitySource* source) : Building(cls, source) {}

CommandCenter::~CommandCenter() = default;

void CommandCenter::EOnFrame(qlr::Entity* other, int extra)
{
    // A ruin waits for its construction items and does nothing else.
    if (GetState() == Ruin)
        return;
    Building::EOnFrame(other, extra);
}

void CommandCenter::OnComplexEnabled()
{
    Building::OnComplexEnabled();
    CentreIsland().AnnounceCommandCenter(this);
}

void CommandCenter::Use(GameEntity* user, bool flag)
{
    // A unit carrying the capture item acts on the standing centre with
    // its equipment; the building's capture by use does not run here.
    if (flag && user && user->IsInteractive() && GetState() == Standing && user->IsInteractiveEntity() &&
        HoldsAnyOf(user, &CaptureItem, 1))
        if (auto* roridu = dynamic_cast<Roridu*>(user))
            roridu->ToggleCargoHook(this);
    InteractiveEntity::Use(user, flag);
}

void CommandCenter::ApplyModel(const CComponentTemplate*, std::uint32_t flags)
{
    Building::ApplyModel(nullptr, flags);
    if (m_traits & Wreck)
        ClearFlags(qlr::TFL_VISIBLE);
}

void CommandCenter::OnHacked(qlr::Instance* player, bool notify)
{
    if (BuildingServices* services = GetBuildingServices())
        services->OnBuilding(GetBuildingType(), GetActionId(), player);
    Building::OnHacked(player, notify);
}

void CommandCenter::OnBuilt(qlr::Instance* player, bool)
{
    if (!player)
        return;
    if (BuildingServices* services = GetBuildingServices())
        services->OnBuilding(GetBuildingType(), GetActionId(), player);
    // Every building of the game goes to the player: a site starts its
    // construction for the player, a standing one changes hands.
    for (GameEntity* entity : CentreIsland().GetTrackedBuildings()) {
        auto* building = dynamic_cast<Building*>(entity);
        if (!building || building == this)
            continue;
        if (building->IsConstructionSite())
            building->TryCapture(nullptr, player, NoAction);
        else
            building->SetPlayer(player);
    }
    Building::OnBuilt(player, true);
}

bool CommandCenter::IsInBuildRange(const qlr::Vector3& point, bool force)
{
    if (!IsConstructionSite())
        return false;
    if (force)
        return true;
    const CBuildingTemplate* row = GetBuildingRow();
    if (!row)
        return false;
    const qlr::Vector3 d = point - GetRestPosition();
    const float distance = d.Length();
    return RangeUnit * row->BuildRangeMin < distance && distance < RangeUnit * row->BuildRangeMax;
}

bool CommandCenter::CanBeHackedBy(GameEntity* unit)
{
    if (GetState() != Standing || !unit)
        return false;
    auto* activator = dynamic_cast<InteractiveEntity*>(GetActivator());
    if (!activator || unit->GetPlayer() == GetPlayer())
        return false;
    return activator->m_useAngle > 0.0f && activator->m_useDistance > 0.0f && HoldsAnyOf(unit, &CaptureItem, 1);
}

bool CommandCenter::CanBeRebuiltBy(GameEntity* unit)
{
    return GetState() == Ruin && HoldsAnyOf(unit, ConstructionItems, 3);
}

bool CommandCenter::SupportsRegeneration() const
{
    const std::uint32_t state = GetState();
    return state >= Standing && state <= LoweringShield;
}

void CommandCenter::AnnounceCapture()
{
    static ScriptEvent onCaptured("OnCaptured");
    static ScriptEvent onIslandCaptured("OnIslandCaptured");
    qlr::Instance* player = GetPlayer();
    onCaptured.Raise(this, player);
    onIslandCaptured.Raise(CentreIsland().GetWorldEntity(), player);
}

// ---------------------------------------------------------------------------
// The scripts' methods

void CommandCenter::BuildWith(GameEntity* unit)
{
    Post({Posted::BuildUnit, unit ? unit->GetID() : 0u, nullptr});
}

void CommandCenter::BuildByPlayer(qlr::Instance* player)
{
    Post({Posted::BuildPlayer, 0u, player});
}

void CommandCenter::Hack(GameEntity* unit)
{
    Post({Posted::HackUnit, unit ? unit->GetID() : 0u, nullptr});
}

void CommandCenter::HackByPlayer(qlr::Instance* player)
{
    Post({Posted::HackPlayer, 0u, player});
}

void CommandCenter::Post(const PostedCall& call)
{
    m_posted.push_back(call);
    if (!PostDeferred(static_cast<void (InteractiveEntity::*)()>(&CommandCenter::RunPostedCall), "CommandCenter call",
                      false))
        m_posted.pop_back();
}

GameEntity* CommandCenter::FindUnit(qlr::uint id) const
{
    qlr::BaseWorld* world = GetWorld();
    return id != 0 && world ? dynamic_cast<GameEntity*>(world->FindEntityByID(id)) : nullptr;
}

void CommandCenter::RunPostedCall()
{
    if (m_posted.empty())
        return;
    const PostedCall call = m_posted.front();
    m_posted.pop_front();
    GameEntity* unit = FindUnit(call.unitId);
    switch (call.kind) {
    case Posted::BuildUnit:
        if (!IsConstructionSite() || !unit)
            return;
        if (auto* roridu = dynamic_cast<Roridu*>(unit))
            roridu->MarkCapsuleUse();
        TryCapture(unit, unit->GetPlayer(), NoAction);
        return;
    case Posted::BuildPlayer:
        if (IsConstructionSite())
            TryCapture(nullptr, call.player, NoAction);
        return;
    case Posted::HackUnit:
        if (unit)
            OnHacked(unit->GetPlayer(), true);
        return;
    case Posted::HackPlayer:
        if (call.player)
            OnHacked(call.player, true);
        return;
    }
}

} // namespace game
