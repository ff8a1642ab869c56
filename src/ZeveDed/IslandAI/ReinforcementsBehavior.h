// An island tactic that sends forces to other tactics: its script tactic is
// an instance of "ReinforcementsTactic", told of the island tactics named
// by "Support" ("Reinforce" with each one's script tactic; other entities
// and missing names are passed over) and of the "Strike" flags
// ("SetFlags").
#pragma once

#include "ZeveDed/IslandAI/IslandTactic.h"

namespace game {

class ReinforcementsBehavior : public IslandTactic {
public:
    static constexpr const char* ScriptClass = "ReinforcementsTactic";

    ReinforcementsBehavior(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    // The island tactic's links, then the support.
    void Link(IslandAI& parent) override;
    float GetSpawnShare() const override { return 0.6f; }
    float GetSpawnWeightB() const override { return 1.0f; }
    float GetSpawnWeightC() const override { return 0.2f; }

    // The "Support" list's text, then the island tactic's record.
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // Once a saved game is read: the script counts its supported tactics
    // anew ("ReinfTactsCnt" set to 0) and is told of each, then the island
    // tactic's links run.
    void AfterLoadLink() override;

    // "Reinforce" for every supported tactic that has a script tactic.
    void ReinforceSupport();
    const ScriptedList& GetSupportNames() const { return m_supportNames; }

private:
    void ReadReinforcementsKeys(const qlr::EntitySource* source);

    ScriptedList m_supportNames;
};

} // namespace game
