// The island AI of one island, as the world's entity file places it: it
// names the island's tactics ("ChildTactics") and owns the tactics manager
// that runs them, an instance of the AI script class "IslandTacticsManager"
// made with the entity (none while the AI scripts lack that class). Its
// origin stands BaseOffset above the authored coordinates.
//
// The AI set-up adds the tactics to it, gives it its side and runs the
// post-init step of its tactics; deactivation deactivates every tactic it
// names and lets the tactics manager go. A name of "ChildTactics" that
// finds no island tactic, or that names the island AI itself, is logged at
// level 4 and skipped. Main thread only.
#pragma once

#include <string>

#include "ZeveDed/Entities/ScriptedList.h"
#include "ZeveDed/Entities/WayPointBase.h"
#include "script/qlr_instanceref.h"

class Player;
class TacticsManagerBase;

namespace game {

class IslandTactic;

class IslandAI : public WayPointBase {
public:
    static constexpr float BaseOffset = 1600.0f;

    IslandAI(const qlr::Class* cls, const qlr::EntitySource* source);
    // A manager that was not let go by a deactivation goes with the entity.
    ~IslandAI() override;

    void InitFromSource(const qlr::EntitySource* source) override;

    // ---- what the AI set-up asks
    // The tactics manager takes the tactic's script tactic.
    void AddTactic(IslandTactic& tactic);
    // The side the manager and its tactics work for.
    void SetTacticsPlayer(Player* player);
    // PostInit of every island tactic of "ChildTactics", in list order.
    void PostInitChildren();
    // The entity's deactivation, every tactic's, then the manager goes.
    void Deactivate() override;

    // ---- the save record: the "ChildTactics" list's text, then the game
    // entity's record.
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- what the set-up and tests read
    TacticsManagerBase* GetTacticsManager() const;
    const ScriptedList& GetChildTactics() const { return m_childTactics; }
    const std::string& GetChildTacticsText() const { return m_childTacticsText; }
    // The island tactic a "ChildTactics" name stands for; null (logged at
    // level 4) for a name that finds none or names this island AI.
    IslandTactic* FindChildTactic(const std::string& name) const;

private:
    void ReadIslandAIKeys(const qlr::EntitySource* source);
    void ReleaseTacticsManager();

    std::string m_childTacticsText;
    ScriptedList m_childTactics;
    qlr::InstanceRef m_tacticsManager;
};

} // namespace game
