// An island tactic that hits back when its activators are attacked: its
// script tactic is an instance of "StrikeBackTactic", which hears of every
// attack on an entity named by "Activators" (AttackWatch; the entity gets
// tick events only when it names some).
#pragma once

#include "ZeveDed/IslandAI/AttackWatch.h"
#include "ZeveDed/IslandAI/IslandTactic.h"

namespace game {

class StrikeBackBehavior : public IslandTactic {
public:
    static constexpr const char* ScriptClass = "StrikeBackTactic";

    StrikeBackBehavior(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    void EOnTick(qlr::Entity* other, int extra) override;
    float GetSpawnShare() const override { return 0.6f; }
    float GetSpawnWeightB() const override { return 1.0f; }
    float GetSpawnWeightC() const override { return 0.5f; }

    // The "Activators" text, then the island tactic's record.
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    const AttackWatch& GetActivators() const { return m_activators; }

private:
    void ReadStrikeBackKeys(const qlr::EntitySource* source);

    AttackWatch m_activators;
};

} // namespace game
