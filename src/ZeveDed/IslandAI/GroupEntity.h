// Several units of an island acting as one squad: the entity names its
// member units ("Members", names ended by ';') and owns a squad handler of
// the AI into which the members' handlers are put. Its script natives
// order the whole group; the orders are carried out later from the game's
// deferred-call queue, each under the group entity, so a group that goes
// withdraws its orders, and an order that runs finds the squad again
// before it uses it. The squad is the AI manager's (one of its top-level
// handlers): it outlives the group entity, and the group never uses a
// squad the manager no longer holds.
//
// Save record: the "Members" text, the text of the parsed member list, an
// "AIHN" reference to the squad, then the game entity's record.
#pragma once

#include <string>

#include "ZeveDed/Entities/Interactive/Units/UnitGroup.h"
#include "ZeveDed/Entities/ScriptedList.h"
#include "ZeveDed/Entities/WayPointBase.h"

class SquadHandler;

namespace qlr {
class ActionBase;
}

namespace game {

class InteractiveEntity;
class Unit;

class GroupEntity : public WayPointBase, public UnitGroup {
public:
    static constexpr std::uint32_t kDeactivated = 0x4000;

    // With an entity source (here or in InitFromSource) the group makes its
    // squad when there is an AI manager to hold it; without one it has none.
    GroupEntity(const qlr::Class* cls, const qlr::EntitySource* source);
    ~GroupEntity() override;

    void InitFromSource(const qlr::EntitySource* source) override;
    // The removal step: the members lose their group link at once (the
    // entity itself goes later with the world's deleted entities).
    void OnDelete() override;

    // ---- the session's activation: the deactivated members are activated
    // and join the squad, which is built anew; deactivation deactivates
    // the members.
    void Activate() override;
    void Deactivate() override;

    // ---- the save record
    using WayPointBase::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // After a saved game was read: the squad the record named, and every
    // member found joins it and takes the group as its own.
    void AfterLoadLink() override;

    // ---- the members
    const std::string& GetMembersText() const { return m_membersText; }
    const ScriptedList& GetMembers() const { return m_members; }
    // The named members that exist, in list order.
    std::vector<GameEntity*> FindMembers() const;
    // The member joins the squad and takes the group as its own (what the
    // AI set-up and the after-load link do).
    void JoinMember(GameEntity* member);
    // The squad while the AI manager still holds it; null otherwise.
    SquadHandler* GetSquad() const;

    // ---- UnitGroup
    int CountLivingMembers() override;
    GameEntity* GetGroupEntity() override { return this; }

    // ---- script natives (those that reach the squad do nothing without one)
    void AddMember(GameEntity* unit);
    bool BuildSquad(int formationId);
    bool SetFormation(int formationId) { return BuildSquad(formationId); }
    void Disband();
    void TempDisband();
    void Regroup();
    int GetNumMembers();
    bool PlanEmpty();
    void SetStance(int stance);
    void EnableBehavior(const char* name);
    void ClearBehavior();
    void EnableAI();
    void DisableAI();
    void Teleport(const qlr::Vector3& position, float value);
    // The deferred orders; mode 0 replaces the squad's plan, 1 queues
    // behind it, 2 or more interrupts it.
    void ClearPlan();
    void GoTo(const qlr::Vector3& position, int mode);
    void Wait(float seconds, int mode);
    void Follow(GameEntity* route, int mode);
    void FollowRoute(const char* route, bool flag, int mode);
    void Attack(GameEntity* target, int mode);
    void Assist(GameEntity* target, int mode);

private:
    void ReadGroupKeys(const qlr::EntitySource* source);
    // The AI of every unit of the squad on or off.
    void SetSquadAI(bool on);
    // Posts the call under the group; false (the call deleted) without a
    // queue.
    bool Post(qlr::ActionBase* call, const char* what);
    void FollowNamedRoute(const std::string& route, bool flag, int mode);
    // The squad among the AI manager's handlers that the saved reference
    // names (null: none).
    static SquadHandler* FindSavedSquad(const void* reference);

    std::string m_membersText;
    ScriptedList m_members;
    SquadHandler* m_squad = nullptr;
    // The squad's reference as a save read it, resolved by the after-load
    // link.
    const void* m_savedSquad = nullptr;
};

} // namespace game
