// The native part of a fight group (script class "FightGroupBase" and the
// classes derived from it): the AI object the group attacks (the creation
// argument, an Object*) and its members, in the order they joined, with
// the native default of every hook. FightGroup (script class "FightGroup")
// makes each hook call the script method of the same name.
//
// The AI manager's fight-group pass adds members (Join) and, first in each
// pass, lets the group look at them (UpdateMembers): a group whose target
// died lets every member go without a hook and is of no more use; else a
// member that died leaves silently, and a living member that attacks
// another target leaves with OnMemberRemoved. The group holds a reference
// on its target and its members; a member's fight group is set when it
// joins and cleared when it leaves or the group goes. Main thread only.
#pragma once

#include <vector>

#include "AILib/AIFightGroupFace.h"
#include "AILib/ObjectRef.h"
#include "script/qlr_instance.h"

class Object;

class FightGroupBase : public qlr::Instance, public tideai::AIFightGroupFace {
public:
    // The creation argument is the target (an Object*, or null).
    explicit FightGroupBase(const void* arg);
    // Every member that still names the group forgets it, and the AI
    // manager drops it from its list (a group the script deletes).
    ~FightGroupBase() override;
    FightGroupBase(const FightGroupBase&) = delete;
    FightGroupBase& operator=(const FightGroupBase&) = delete;

    // ---- hooks (nothing here)
    virtual void OnMemberAdded(Object* object);
    virtual void OnMemberRemoved(Object* object);
    virtual void Process();

    // The object joins (once), names the group, then OnMemberAdded.
    void AddMember(Object* object);
    bool HasMember(const Object* object) const;
    std::vector<Object*> GetMembers() const;
    Object* GetAttackTarget() const { return m_target.Get(); }
    // A group made without a target (by the script's "new") takes this
    // one; a group that has one keeps it.
    void AdoptTarget(Object* target);

    // ---- the AI manager's face
    bool IsAlive() const override;
    const Object* GetTarget() const override { return m_target.Get(); }
    void Join(Object* object) override { AddMember(object); }
    bool UpdateMembers() override;
    void Update() override { Process(); }
    void Release() override { Delete(); }

    // ---- script natives (receiver: this group)
    Object* NativeGetAttackTarget() { return GetAttackTarget(); }

private:
    ObjectRef m_target;
    std::vector<ObjectRef> m_members;
};
