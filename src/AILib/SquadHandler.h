// A multi-object handler whose members move together in a formation. The
// squad places its members' objects in the first formation of the
// formations file that has the id it asks for (any id for -1) and a slot
// for each of them; the object in the formation's leader slot leads.
//
// While the squad is built it acts as one unit: orders go to the leader's
// handler alone, and every other member keeps to its slot relative to the
// leader (catching up when it falls far behind, waiting for nobody while
// it does) and aims at whatever the leader aims at; the leader slows down
// while its members are spread out. When the leader takes aim the squad
// breaks up, every member carrying out the leader's current action on its
// own, and forms again by itself once the leader aims at nothing.
//
// Save record: the multi-object handler's record, then the four flags
// (built, disbanded by script, disbanded for combat, spread) as bools, the
// catch-up mask (unsigned 32-bit) and the formation id (int32). The
// formation and the leader are not saved: the after-load step builds the
// squad again with the saved formation id.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/FormationHolder.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/ObjectRef.h"

class FormationLibrary;
class FormationSlot;
class SingleObjectHandler;

class SquadHandler : public MultiObjectHandler {
public:
    static constexpr const char* kClassName = "SquadHandler";

    // Flag bits.
    static constexpr std::uint8_t kBuilt = 0x01;
    static constexpr std::uint8_t kDisbandedByScript = 0x02;
    static constexpr std::uint8_t kDisbandedForCombat = 0x04;
    static constexpr std::uint8_t kSpread = 0x08;

    // Squared x-y distances and facings of the formation keeping: a member
    // starts catching up with its slot beyond kCatchUpStart and stops within
    // kCatchUpStop (within kCatchUpStopBehind when its slot lies behind it);
    // the squad counts as spread beyond kSpreadStart or below the facing
    // kSpreadFacingStart, and as together again within kSpreadStop with
    // every facing above kSpreadFacingStop.
    static constexpr float kCatchUpStart = 64.0f * 64.0f;
    static constexpr float kCatchUpStop = 15.0f * 15.0f;
    static constexpr float kCatchUpStopBehind = 32.0f * 32.0f;
    static constexpr float kSpreadStart = 160.0f * 160.0f;
    static constexpr float kSpreadStop = 64.0f * 64.0f;
    static constexpr float kSpreadFacingStart = 0.5f;
    static constexpr float kSpreadFacingStop = 0.9f;
    // How far ahead of its slot, along the leader's heading, a member that
    // keeps its slot is sent while the leader moves.
    static constexpr float kLeadDistance = 32.0f;
    // The leader's motion behaviour bit that makes its pilot wait for the
    // members.
    static constexpr std::uint32_t kWaitBehaviour = 0x40;

    // A top-level squad (registered with the AI manager), built, with no
    // members; its formations come from the library (the shared one by
    // default).
    explicit SquadHandler(const char* className = kClassName);
    SquadHandler(FormationLibrary& library, const char* className = kClassName);
    // The squad as the parent's child (the parent's AddChild is the
    // caller's).
    SquadHandler(ObjectHandlerBase* parent, const char* className);
    // Destroy callbacks first, then the formation and the leader go, then
    // the members.
    ~SquadHandler() override;

    // Places the members' objects in a formation of that id (-1: any); the
    // leader slot's object leads. False when no formation has the id and
    // enough slots: the squad keeps its formation and leader then. The id
    // is kept either way; built is left as it is.
    bool Build(int formationId);
    // Breaks the squad up (nothing unless it is built): every member gets a
    // copy of the leader's current action in place of its own plan.
    void TempDisband();
    // Breaks the squad up and hands every member to the squad's own parent
    // (top-level without one); the squad is left empty, without a leader.
    void Disband();
    void Regroup() { m_flags |= kBuilt; }
    Object* GetLeader() const { return m_leader.Get(); }
    ObjectHandlerBase* GetLeaderHandler() const { return m_leaderHandler; }

    std::uint8_t GetFlags() const { return m_flags; }
    bool IsBuilt() const { return (m_flags & kBuilt) != 0; }
    std::uint32_t GetCatchUpMask() const { return m_catchUpMask; }
    int GetFormationId() const { return m_formationId; }
    const FormationHolder& GetFormation() const { return m_formation; }
    // How far (in x and y) the member furthest from its slot stands from
    // it; 0 without a formation or followers.
    float GetMaxSlotError() const;

    // ---- handler operations
    void Update(float timeSlice) override;
    // While built the order goes to the leader's handler unchanged (and is
    // destroyed when there is no leader); otherwise every member gets its
    // own copy.
    void PlanAction(UnitAction* action, bool append, bool replace) override;
    bool IsUnit() const override { return IsBuilt(); }
    // A member handler went: it leaves the children, the members whose
    // objects died leave the formation, and a new leader takes over a copy
    // of the departed leader's plan.
    void OnMemberRemoved(ObjectHandlerBase* member) override;
    // The member leaves, and the squad is built again from those left.
    void RemoveChild(ObjectHandlerBase* handler) override;
    void PostLoad() override;

    void Write(qlr::SerializeOutputAdapter& out) override;
    bool Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver) override;

    // ---- script natives (receiver: this squad)
    bool NativeBuild(int formationId) { return Build(formationId); }
    void NativeDisband() { Disband(); }
    void NativeTempDisband() { TempDisband(); }
    void NativeRegroup() { Regroup(); }
    Object* NativeGetLeader() { return GetLeader(); }
    // The global "CreateEmptySquad": a new top-level squad without members,
    // which the AI manager owns (none without a manager to keep it).
    static SquadHandler* NativeCreateEmptySquad();

private:
    // The handler among the squad's members (at any depth) that the
    // object names as its own; null when the object's handler is not one
    // of them.
    ObjectHandlerBase* FindMemberHandler(const Object* object) const;
    // The leader becomes the object of the current formation's leader slot
    // (none without a formation).
    void TakeLeaderFromFormation();
    void ClearLeader();
    // The leader's plan becomes a copy of the departed leader's (nothing
    // when the leader is that one or either has no plan).
    void CopyPlanToLeader(const SingleObjectHandler* departed);
    // The formation's members whose objects died leave it, and those left
    // are placed again. True when nobody died or the rest were placed.
    bool DropDeadMembers();
    // The point the slot's object is to keep: the slot's offset in the
    // frame of its reference slot's object, or its own object's position.
    static qlr::Vector3 SlotTarget(const FormationSlot& slot);
    void KeepFormation(const qlr::Vector3& leaderDirection);
    void FollowFormation(Object& member, const FormationSlot& slot, const qlr::Vector3& leaderDirection);
    // True when the object has an aim channel whose request names nothing.
    static bool AimsAtNothing(const Object& object);

    FormationHolder m_formation;
    std::uint8_t m_flags = kBuilt;
    std::uint32_t m_catchUpMask = 0;
    int m_formationId = -1;
    ObjectRef m_leader;
    ObjectHandlerBase* m_leaderHandler = nullptr;
};
