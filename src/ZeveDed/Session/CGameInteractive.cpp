// What the game object answers its interactive entities: players by number,
// identifier and script object, the owner of the current island, the menu
// background, entity registration, the owner registry, sounds and events,
// the water level, the ground below a unit and the line of its aim.
#include <algorithm>

#include <string>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Session/EntityAfterLoadLink.h"
#include "ZeveDed/Session/SessionGroundTrace.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "datalib/generated/TemplateRecords.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"

game::UnitOwner* CGame::GetPlayerByNumber(int number)
{
    return number >= 0 ? GetPlayer(unsigned(number)) : nullptr;
}

game::UnitOwner* CGame::FindPlayerById(unsigned id)
{
    for (unsigned i = 0; i < GetPlayerCount(); ++i)
        if (VHPlayer* player = GetPlayer(i); player && player->GetID() == id)
            return player;
    return nullptr;
}

game::UnitOwner* CGame::FindPlayerByObject(const void* object)
{
    if (!object)
        return nullptr;
    for (unsigned i = 0; i < GetPlayerCount(); ++i) {
        VHPlayer* player = GetPlayer(i);
        if (player && (player->GetScriptObject() == object || static_cast<const void*>(player) == object))
            return player;
    }
    return nullptr;
}

game::UnitOwner* CGame::GetEnemyOwner()
{
    return GetEnemyPlayer();
}

game::UnitOwner* CGame::GetControlledOwner()
{
    return GetControlledPlayer();
}

bool CGame::GetCurrentIslandOwner(game::UnitOwner*& owner)
{
    IslandModel* island = GetCurrentIsland();
    if (!island)
        return false;
    owner = dynamic_cast<VHPlayer*>(island->GetOwner());
    return true;
}

bool CGame::GetCurrentIslandType(int& type)
{
    IslandModel* island = GetCurrentIsland();
    if (!island)
        return false;
    type = island->GetType();
    return true;
}

qlr::VObject* CGame::GetPreloadedModel(const CComponentTemplate* row, bool alternative)
{
    PreloadComponent* entry = row ? GetSessionTables().FindPreloadInfo(row->ID) : nullptr;
    qlr::VObjectResource* object = entry ? (alternative ? entry->GetAltObject() : entry->GetObject()) : nullptr;
    qlr::VObject* model = qlr::VObject::SafeCast(object);
    // A resource that is no visual object is nothing to show.
    if (object && !model)
        object->Release();
    return model;
}

bool CGame::IsMenuBackground()
{
    return GetMenuWorld() && !GetActionWorld();
}

void CGame::RegisterEntity(game::GameEntity* entity, std::uint32_t)
{
    TrackEntity(entity);
    // The side the entity's record belongs to counts it among its active
    // entities (what its opponents' target locks look over).
    auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity);
    const game::EntityBasic* record = interactive ? interactive->GetOwner() : nullptr;
    if (auto* side = record ? dynamic_cast<VHPlayer*>(record->GetPlayer()) : nullptr)
        side->OnEntityActivated(interactive, !IsLoadingGame());
}

void CGame::ForgetEntity(game::GameEntity* entity)
{
    UntrackEntity(entity);
    m_subsystems.playerSelection.ForgetEntity(entity);
    // Every side lets the entity go from its active entities, its capture
    // queue and its lock. The game forgets an entity both when it is
    // deleted and when it docks in a bay, so the sides keep it as their
    // current object and group member: the deletion's own steps are not
    // taken here.
    if (dynamic_cast<game::InteractiveEntity*>(entity))
        for (unsigned i = 0; i < GetPlayerCount(); ++i)
            if (VHPlayer* side = GetPlayer(i))
                side->OnEntityRemoved(entity, false, !IsDestroyingWorld());
}

void CGame::RememberRemovedEntity(game::GameEntity* entity)
{
    m_persistent->RememberEntity(entity);
}

void CGame::AddAfterLoadEntity(game::GameEntity* entity)
{
    if (entity)
        AddPostLoadFixup(std::make_unique<EntityAfterLoadLink>(entity));
}

OwnerRegistry* CGame::GetOwnerRegistry()
{
    if (!m_ownerRegistry)
        if (OwnerRegistry* (*make)() = GetSessionParts().createOwnerRegistry)
            m_ownerRegistry.reset(make());
    return m_ownerRegistry.get();
}

void CGame::PlayGameSoundAt(game::GameEntity* entity, const char* name)
{
    if (entity)
        entity->PlayGameSound(name);
}

void CGame::RaiseCarrierUnitEvent(game::GameEntity* entity, const char* name)
{
    OnCarrierUnitEvent(entity, name);
}

game::GameEntity* CGame::GetLocalCurrentUnit()
{
    VHPlayer* player = GetControlledPlayer();
    return player ? dynamic_cast<game::GameEntity*>(player->GetCurrentUnit()) : nullptr;
}

void CGame::OnDiscovered(game::GameEntity* entity)
{
    CampaignEvents::OnDiscovered(entity);
}

bool CGame::GetWaterLevel(float& level)
{
    return m_actionWorld && m_actionWorld->GetTerrainWaterLevel(level);
}

bool CGame::TraceGround(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity* self, bool partsOff,
                        GroundHit& hit)
{
    qlr::BaseWorld* world = self && self->GetWorld() ? self->GetWorld() : m_actionWorld;
    return SessionGroundTrace::Run(world, from, to, self, partsOff, hit);
}

bool CGame::TraceAim(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity* self, game::GameEntity* item,
                     AimHit& hit)
{
    qlr::BaseWorld* world = self && self->GetWorld() ? self->GetWorld() : m_actionWorld;
    return SessionGroundTrace::RunAim(world, from, to, self, item, hit);
}

void CGame::ForgetAI(const void* ai)
{
    m_entityAIs.erase(std::remove(m_entityAIs.begin(), m_entityAIs.end(), ai), m_entityAIs.end());
}

game::GameEntity* CGame::SpawnUnitFor(qlr::Instance* player, int style, const qlr::Matrix43& matrix,
                                      unsigned traits)
{
    for (unsigned i = 0; i < GetPlayerCount(); ++i) {
        VHPlayer* candidate = GetPlayer(i);
        if (player && candidate && (candidate->GetScriptObject() == player || candidate == player))
            return SpawnEntity(int(i), nullptr, matrix, style, false, 0, 0, traits);
    }
    return nullptr;
}

float CGame::GetStrategicTimeStep()
{
    // The time warp speeds the strategic clock, not the world's.
    return float(GetWorldTimeSlice()) * GetTimeScale() * GetGameSpeed();
}

void CGame::ReportBuildFailure(int code)
{
    static ScriptEvent onBuildFail("OnBuildFail");
    onBuildFail.Raise(GetScript(), code);
}

void CGame::RaiseCampaignEvent(const char* name, qlr::Instance* building, qlr::Instance* other)
{
    const std::string event = name ? name : "";
    if (event == "OnAction4Building")
        CampaignEvents::OnAction4Building(building);
    else if (event == "OnBuildShieldRaised")
        CampaignEvents::OnBuildShieldRaised(building);
    else if (event == "OnBuildingHacked")
        CampaignEvents::OnBuildingHacked(building, other);
    else if (event == "OnBuildingDestroy")
        CampaignEvents::OnBuildingDestroy(building);
    else if (event == "OnIslandRevelation" && GetCurrentIsland())
        CampaignEvents::OnIslandRevelation(GetCurrentIsland()->GetEntity());
}

void CGame::ShowHUDLock(game::GameEntity* target, float lock, float timeSlice, const qlr::Vector3& aimPoint,
                        game::GameEntity*)
{
    UIManager* ui = GetUIManager();
    if (!ui)
        return;
    // Without a target the sight rests at the distance of the aim point.
    const qlr::Entity* camera = GetCurrentCamera();
    const float depth = camera ? (aimPoint - camera->GetOrigin()).Length() : 640.0f;
    ui->AimHud(target, lock, timeSlice, depth);
}

void CGame::ShowHUDRange(float range)
{
    if (UIManager* ui = GetUIManager())
        ui->CentreHudAim(range);
}

void CGame::ShowDamageDirection(float angle, float)
{
    if (UIManager* ui = GetUIManager())
        ui->ShowHudHit(angle);
}
