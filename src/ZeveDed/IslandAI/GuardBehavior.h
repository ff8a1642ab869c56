// An island tactic that defends objects and patrols routes: its script
// tactic is an instance of "GuardTactic". It watches the entities named by
// "Guarded" for attacks (AttackWatch; the entity gets tick events only
// when it names some), hands the AI's routes named by "Routes" to the
// script ("AssignRoute") after the post-init step, tells the script of
// every trigger it takes ("RegisterChildTrigger"), and passes the
// "Counts" limits to the script ("SetLimits", each rounded down).
#pragma once

#include <vector>

#include "ZeveDed/IslandAI/AttackWatch.h"
#include "ZeveDed/IslandAI/IslandTactic.h"

class RouteInst;

namespace game {

class GuardBehavior : public IslandTactic {
public:
    static constexpr const char* ScriptClass = "GuardTactic";

    GuardBehavior(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    void EOnTick(qlr::Entity* other, int extra) override;
    // The island tactic's post-init step, then the routes (a name that
    // names no route entity is logged at level 4).
    void PostInit() override;
    void AddTrigger(Trigger* trigger) override;
    float GetSpawnShare() const override { return 0.4f; }
    float GetSpawnWeightB() const override { return 0.1f; }
    float GetSpawnWeightC() const override { return 1.0f; }

    // The "Guarded" text, then the island tactic's record; routeNames keep
    // what the source gave them.
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // Once a saved game is read: the script counts its triggers and routes
    // anew ("ChildTrigCnt", "RouteCnt" set to 0), takes the routes, then
    // the island tactic's links hand it every trigger again.
    void AfterLoadLink() override;

    const AttackWatch& GetGuarded() const { return m_guarded; }
    const ScriptedList& GetRouteNames() const { return m_routeNames; }
    // The AI's routes of the "Routes" names, each once.
    std::vector<RouteInst*> CollectRoutes(bool logMissing) const;

private:
    void ReadGuardKeys(const qlr::EntitySource* source);

    AttackWatch m_guarded;
    ScriptedList m_routeNames;
};

} // namespace game
