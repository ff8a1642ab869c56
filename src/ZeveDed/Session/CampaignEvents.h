// The events and questions the session raises on the campaign's script
// object, each a method of the script class VHCampaign called by name.
// Without a campaign object, or when its class lacks the method, nothing
// runs: a Bool answer reads false, a number 0 and an object null.
#pragma once

#include <string>

namespace qlr {
class Instance;
} // namespace qlr

class CampaignEvents {
public:
    static void OnModalResult(int dialog, int result);
    static void OnEnemyStockpileRevealed(qlr::Instance* island);
    static void OnEnemyStopIslandAttack(qlr::Instance* island);
    static void OnEnemyStartIslandAttack(qlr::Instance* island);
    static void OnBuildShieldRaised(qlr::Instance* entity);
    static void OnTorpedoHitTarget(qlr::Instance* entity, const float* position);
    static void OnTorpedoActivated(qlr::Instance* entity);
    static void OnSlotRepaired();
    static void OnSlotDestroyed();
    static void OnPierDestroyed();
    static void LoadCustomData();
    static void SaveCustomData();
    static void OnStrategyMapEntityPointed(int mode, qlr::Instance* entity);
    static void OnStrategyMapCreate();
    static qlr::Instance* OnStrategyMapInit();
    static void OnAssemblyResurrect(qlr::Instance* assembly);
    static void OnBarqueDockToCarrier();
    static void OnAllIslandsCaptured();
    static void OnUnitEvent(qlr::Instance* entity, const char* name);
    static void OnCarrierUnitEvent(qlr::Instance* unit, const char* name);
    static void OnGameEvent(const char* name);
    static void OnAction4Building(qlr::Instance* entity);
    static void OnItemProduced(int item, int count);
    static void OnCarrierStorage(int source, int item, int count);
    static void OnSwitchToAction();
    static void OnSwitchToMap();
    static void OnDiscovered(qlr::Instance* entity);
    static void OnBuildingHacked(qlr::Instance* building, qlr::Instance* player);
    static void OnUniPostEvent(qlr::Instance* entity, int kind, int value, qlr::Instance* object);
    static void OnBuildingDestroy(qlr::Instance* entity);
    static void OnObjectiveFailed(qlr::Instance* objective);
    static void OnObjectiveCompleted(qlr::Instance* objective);
    static void OnObjectiveAdded(qlr::Instance* objective);
    static void OnStockpileLost(qlr::Instance* island, qlr::Instance* player);
    static float OnStockpileTransfer(qlr::Instance* island, qlr::Instance* object, float amount);
    static void OnStockpileSet(qlr::Instance* island, qlr::Instance* player);
    static void OnIslandRevelation(qlr::Instance* island);
    static void OnIslandLost(qlr::Instance* island, qlr::Instance* player);
    static void OnIslandCaptured(qlr::Instance* island, qlr::Instance* player);
    static bool OnCarrierReachedDestination(qlr::Instance* carrier, qlr::Instance* destination);
    static bool OnLeaveTimeWarp(qlr::Instance* from, qlr::Instance* to);
    static bool OnEnterTimeWarp(qlr::Instance* from, qlr::Instance* to);
    static void OnCarrierDestroyed(qlr::Instance* carrier);
    static void OnActorDrivenUnitDeath(qlr::Instance* entity, qlr::Instance* unit);
    static void OnActorDeath(qlr::Instance* entity);
    static void OnAfterLoad();
    static void OnBeforeSave();
    static void OnNewGame();
    static bool OnBeforeCarrierToIsland(qlr::Instance* island);
    static bool OnAfterWorldLoad(qlr::Instance* world);
    static void OnProcessWorldLoad(int step);
    static void OnBeforeWorldLoad(qlr::Instance* request);
    static bool OnActivateCampaign(qlr::Instance* island);
    static bool OnEnterCampaign(qlr::Instance* island);
    static bool OnCreateStrategic();
    static bool OnCreatePlayers();
    static void OnCarrierAttacked(qlr::Instance* attacker);
    static qlr::Instance* OnSelectDefaultWeatherIsland();
    static qlr::Instance* GetCurrentObjectiveShiplog();
    static qlr::Instance* GetCurrentObjective();
    static qlr::Instance* GetIslandObjectives(qlr::Instance* first, qlr::Instance* second);
    static qlr::Instance* GetCurrentTechLevel();
    static float GetUnitSkillRange();
    static float GetUnitSkill();
    static float GetIslandForceMod(qlr::Instance* island);
    static float GetGlobalForceMultiplier();
    // The spawn of island defences: the script may change value, which
    // comes back through the same argument.
    static void OnIslandDefenseSpawn(int island, int kind, float& value);
    // The label of an island's defences; empty when the script gives none.
    static std::string GetIslandDefenseLabel(const char* text);
};
