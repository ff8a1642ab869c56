#include "ZeveDed/Session/CampaignEvents.h"

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Shell/Framework.h"
#include "script/qlr_scriptvariable.h"

namespace {

bool AsBool(const qlr::Variable* result)
{
    return result && result->value.GetInt() != 0;
}

float AsFloat(const qlr::Variable* result)
{
    return result ? result->value.GetFloat() : 0.0f;
}

qlr::Instance* AsObject(const qlr::Variable* result)
{
    return result ? static_cast<qlr::Instance*>(result->value.p) : nullptr;
}

} // namespace

void CampaignEvents::OnModalResult(int dialog, int result)
{
    static ScriptEvent event("OnModalResult");
    event.Raise(GetCampaign(), dialog, result);
}

void CampaignEvents::OnEnemyStockpileRevealed(qlr::Instance* island)
{
    static ScriptEvent event("OnEnemyStockpileRevealed");
    event.Raise(GetCampaign(), island);
}

void CampaignEvents::OnEnemyStopIslandAttack(qlr::Instance* island)
{
    static ScriptEvent event("OnEnemyStopIslandAttack");
    event.Raise(GetCampaign(), island);
}

void CampaignEvents::OnEnemyStartIslandAttack(qlr::Instance* island)
{
    static ScriptEvent event("OnEnemyStartIslandAttack");
    event.Raise(GetCampaign(), island);
}

void CampaignEvents::OnBuildShieldRaised(qlr::Instance* entity)
{
    static ScriptEvent event("OnBuildShieldRaised");
    event.Raise(GetCampaign(), entity);
}

void CampaignEvents::OnTorpedoHitTarget(qlr::Instance* entity, const float* position)
{
    static ScriptEvent event("OnTorpedoHitTarget");
    event.Raise(GetCampaign(), entity, position);
}

void CampaignEvents::OnTorpedoActivated(qlr::Instance* entity)
{
    static ScriptEvent event("OnTorpedoActivated");
    event.Raise(GetCampaign(), entity);
}

void CampaignEvents::OnSlotRepaired()
{
    static ScriptEvent event("OnSlotRepaired");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnSlotDestroyed()
{
    static ScriptEvent event("OnSlotDestroyed");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnPierDestroyed()
{
    static ScriptEvent event("OnPierDestroyed");
    event.Raise(GetCampaign());
}

void CampaignEvents::LoadCustomData()
{
    static ScriptEvent event("LoadCustomData");
    event.Raise(GetCampaign());
}

void CampaignEvents::SaveCustomData()
{
    static ScriptEvent event("SaveCustomData");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnStrategyMapEntityPointed(int mode, qlr::Instance* entity)
{
    static ScriptEvent event("OnStrategyMapEntityPointed");
    event.Raise(GetCampaign(), mode, entity);
}

void CampaignEvents::OnStrategyMapCreate()
{
    static ScriptEvent event("OnStrategyMapCreate");
    event.Raise(GetCampaign());
}

qlr::Instance* CampaignEvents::OnStrategyMapInit()
{
    static ScriptEvent event("OnStrategyMapInit");
    return AsObject(event.Raise(GetCampaign()));
}

void CampaignEvents::OnAssemblyResurrect(qlr::Instance* assembly)
{
    static ScriptEvent event("OnAssemblyResurrect");
    event.Raise(GetCampaign(), assembly);
}

void CampaignEvents::OnBarqueDockToCarrier()
{
    static ScriptEvent event("OnBarqueDockToCarrier");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnAllIslandsCaptured()
{
    static ScriptEvent event("OnAllIslandsCaptured");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnUnitEvent(qlr::Instance* entity, const char* name)
{
    static ScriptEvent event("OnUnitEvent");
    event.Raise(GetCampaign(), entity, name);
}

void CampaignEvents::OnCarrierUnitEvent(qlr::Instance* unit, const char* name)
{
    static ScriptEvent event("OnCarrierUnitEvent");
    event.Raise(GetCampaign(), unit, name);
}

void CampaignEvents::OnGameEvent(const char* name)
{
    static ScriptEvent event("OnGameEvent");
    event.Raise(GetCampaign(), name);
}

void CampaignEvents::OnAction4Building(qlr::Instance* entity)
{
    static ScriptEvent event("OnAction4Building");
    event.Raise(GetCampaign(), entity);
}

void CampaignEvents::OnItemProduced(int item, int count)
{
    static ScriptEvent event("OnItemProduced");
    event.Raise(GetCampaign(), item, count);
}

void CampaignEvents::OnCarrierStorage(int source, int item, int count)
{
    static ScriptEvent event("OnCarrierStorage");
    event.Raise(GetCampaign(), source, item, count);
}

void CampaignEvents::OnSwitchToAction()
{
    static ScriptEvent event("OnSwitchToAction");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnSwitchToMap()
{
    static ScriptEvent event("OnSwitchToMap");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnDiscovered(qlr::Instance* entity)
{
    static ScriptEvent event("OnDiscovered");
    event.Raise(GetCampaign(), entity);
}

void CampaignEvents::OnBuildingHacked(qlr::Instance* building, qlr::Instance* player)
{
    static ScriptEvent event("OnBuildingHacked");
    event.Raise(GetCampaign(), building, player);
}

void CampaignEvents::OnUniPostEvent(qlr::Instance* entity, int kind, int value, qlr::Instance* object)
{
    static ScriptEvent event("OnUniPostEvent");
    event.Raise(GetCampaign(), entity, kind, value, object);
}

void CampaignEvents::OnBuildingDestroy(qlr::Instance* entity)
{
    static ScriptEvent event("OnBuildingDestroy");
    event.Raise(GetCampaign(), entity);
}

void CampaignEvents::OnObjectiveFailed(qlr::Instance* objective)
{
    static ScriptEvent event("OnObjectiveFailed");
    event.Raise(GetCampaign(), objective);
}

void CampaignEvents::OnObjectiveCompleted(qlr::Instance* objective)
{
    static ScriptEvent event("OnObjectiveCompleted");
    event.Raise(GetCampaign(), objective);
}

void CampaignEvents::OnObjectiveAdded(qlr::Instance* objective)
{
    static ScriptEvent event("OnObjectiveAdded");
    event.Raise(GetCampaign(), objective);
}

void CampaignEvents::OnStockpileLost(qlr::Instance* island, qlr::Instance* player)
{
    static ScriptEvent event("OnStockpileLost");
    event.Raise(GetCampaign(), island, player);
}

float CampaignEvents::OnStockpileTransfer(qlr::Instance* island, qlr::Instance* object, float amount)
{
    static ScriptEvent event("OnStockpileTransfer");
    return AsFloat(event.Raise(GetCampaign(), island, object, double(amount)));
}

void CampaignEvents::OnStockpileSet(qlr::Instance* island, qlr::Instance* player)
{
    static ScriptEvent event("OnStockpileSet");
    event.Raise(GetCampaign(), island, player);
}

void CampaignEvents::OnIslandRevelation(qlr::Instance* island)
{
    static ScriptEvent event("OnIslandRevelation");
    event.Raise(GetCampaign(), island);
}

void CampaignEvents::OnIslandLost(qlr::Instance* island, qlr::Instance* player)
{
    static ScriptEvent event("OnIslandLost");
    event.Raise(GetCampaign(), island, player);
}

void CampaignEvents::OnIslandCaptured(qlr::Instance* island, qlr::Instance* player)
{
    static ScriptEvent event("OnIslandCaptured");
    event.Raise(GetCampaign(), island, player);
}

bool CampaignEvents::OnCarrierReachedDestination(qlr::Instance* carrier, qlr::Instance* destination)
{
    static ScriptEvent event("OnCarrierReachedDestination");
    return AsBool(event.Raise(GetCampaign(), carrier, destination));
}

bool CampaignEvents::OnLeaveTimeWarp(qlr::Instance* from, qlr::Instance* to)
{
    static ScriptEvent event("OnLeaveTimeWarp");
    return AsBool(event.Raise(GetCampaign(), from, to));
}

bool CampaignEvents::OnEnterTimeWarp(qlr::Instance* from, qlr::Instance* to)
{
    static ScriptEvent event("OnEnterTimeWarp");
    return AsBool(event.Raise(GetCampaign(), from, to));
}

void CampaignEvents::OnCarrierDestroyed(qlr::Instance* carrier)
{
    static ScriptEvent event("OnCarrierDestroyed");
    event.Raise(GetCampaign(), carrier);
}

void CampaignEvents::OnActorDrivenUnitDeath(qlr::Instance* entity, qlr::Instance* unit)
{
    static ScriptEvent event("OnActorDrivenUnitDeath");
    event.Raise(GetCampaign(), entity, unit);
}

void CampaignEvents::OnActorDeath(qlr::Instance* entity)
{
    static ScriptEvent event("OnActorDeath");
    event.Raise(GetCampaign(), entity);
}

void CampaignEvents::OnAfterLoad()
{
    static ScriptEvent event("OnAfterLoad");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnBeforeSave()
{
    static ScriptEvent event("OnBeforeSave");
    event.Raise(GetCampaign());
}

void CampaignEvents::OnNewGame()
{
    static ScriptEvent event("OnNewGame");
    event.Raise(GetCampaign());
}

bool CampaignEvents::OnBeforeCarrierToIsland(qlr::Instance* island)
{
    static ScriptEvent event("OnBeforeCarrierToIsland");
    return AsBool(event.Raise(GetCampaign(), island));
}

bool CampaignEvents::OnAfterWorldLoad(qlr::Instance* world)
{
    static ScriptEvent event("OnAfterWorldLoad");
    return AsBool(event.Raise(GetCampaign(), world));
}

void CampaignEvents::OnProcessWorldLoad(int step)
{
    static ScriptEvent event("OnProcessWorldLoad");
    event.Raise(GetCampaign(), step);
}

void CampaignEvents::OnBeforeWorldLoad(qlr::Instance* request)
{
    static ScriptEvent event("OnBeforeWorldLoad");
    event.Raise(GetCampaign(), request);
}

bool CampaignEvents::OnActivateCampaign(qlr::Instance* island)
{
    static ScriptEvent event("OnActivateCampaign");
    return AsBool(event.Raise(GetCampaign(), island));
}

bool CampaignEvents::OnEnterCampaign(qlr::Instance* island)
{
    static ScriptEvent event("OnEnterCampaign");
    return AsBool(event.Raise(GetCampaign(), island));
}

bool CampaignEvents::OnCreateStrategic()
{
    static ScriptEvent event("OnCreateStrategic");
    return AsBool(event.Raise(GetCampaign()));
}

bool CampaignEvents::OnCreatePlayers()
{
    static ScriptEvent event("OnCreatePlayers");
    return AsBool(event.Raise(GetCampaign()));
}

void CampaignEvents::OnCarrierAttacked(qlr::Instance* attacker)
{
    static ScriptEvent event("OnCarrierAttacked");
    event.Raise(GetCampaign(), attacker);
}

qlr::Instance* CampaignEvents::OnSelectDefaultWeatherIsland()
{
    static ScriptEvent event("OnSelectDefaultWeatherIsland");
    return AsObject(event.Raise(GetCampaign()));
}

qlr::Instance* CampaignEvents::GetCurrentObjectiveShiplog()
{
    static ScriptEvent event("GetCurrentObjectiveShiplog");
    return AsObject(event.Raise(GetCampaign()));
}

qlr::Instance* CampaignEvents::GetCurrentObjective()
{
    static ScriptEvent event("GetCurrentObjective");
    return AsObject(event.Raise(GetCampaign()));
}

qlr::Instance* CampaignEvents::GetIslandObjectives(qlr::Instance* first, qlr::Instance* second)
{
    static ScriptEvent event("GetIslandObjectives");
    return AsObject(event.Raise(GetCampaign(), first, second));
}

qlr::Instance* CampaignEvents::GetCurrentTechLevel()
{
    static ScriptEvent event("GetCurrentTechLevel");
    return AsObject(event.Raise(GetCampaign()));
}

float CampaignEvents::GetUnitSkillRange()
{
    static ScriptEvent event("GetUnitSkillRange");
    return AsFloat(event.Raise(GetCampaign()));
}

float CampaignEvents::GetUnitSkill()
{
    static ScriptEvent event("GetUnitSkill");
    return AsFloat(event.Raise(GetCampaign()));
}

float CampaignEvents::GetIslandForceMod(qlr::Instance* island)
{
    static ScriptEvent event("GetIslandForceMod");
    return AsFloat(event.Raise(GetCampaign(), island));
}

float CampaignEvents::GetGlobalForceMultiplier()
{
    static ScriptEvent event("GetGlobalForceMultiplier");
    return AsFloat(event.Raise(GetCampaign()));
}

void CampaignEvents::OnIslandDefenseSpawn(int island, int kind, float& value)
{
    static ScriptEvent event("OnIslandDefenseSpawn");
    qlr::Instance* campaign = GetCampaign();
    if (!event.Raise(campaign, island, kind, double(value)) && event.IndexFor(campaign) < 0)
        return;
    if (const qlr::Variable* changed = event.Parameter(campaign, 2))
        value = changed->value.GetFloat();
}

std::string CampaignEvents::GetIslandDefenseLabel(const char* text)
{
    static ScriptEvent event("GetIslandDefenseLabel");
    const qlr::Variable* result = event.Raise(GetCampaign(), text ? text : "");
    const char* label = result ? result->value.GetString() : nullptr;
    return label ? label : "";
}
