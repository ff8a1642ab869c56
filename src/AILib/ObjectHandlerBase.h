// The unit of command of the AI: scripts, tactics and the island AI order a
// handler, and the handler passes the order on to the AI objects it
// commands. A handler is a script instance of the AI script module's class
// of its own name; it may belong to one multi-object handler (its parent)
// and is otherwise one of the AI manager's top-level handlers, which the
// manager updates. Scripts register methods to hear of its destruction:
// one entry per script instance, kept by the instance's serial so that an
// instance the scripts deleted meanwhile is passed over, never called.
//
// Save record: the parent ("AIHN" reference, null for none), then the count
// of destroy callbacks and each one's instance (an untagged reference) and
// method index. The derived classes write their own fields after it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "AILib/AIHandlerFace.h"
#include "AILib/AIScriptInstance.h"
#include "math/qlr_vector.h"
#include "script/qlr_instanceref.h"

namespace qlr {
struct IVariable;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class Variable;
} // namespace qlr

class HandlerLoadResolver;
class Object;
class UnitAction;

class ObjectHandlerBase : public AIScriptInstance, public tideai::AIHandlerFace {
public:
    // The largest float: the coherency of a handler without objects.
    static constexpr float kNoCoherency = 3.4028235e38f;

    // Bound to the AI script module's class of the name (no class without
    // a module that has one); no parent is set here.
    explicit ObjectHandlerBase(const char* className);
    // The destroy callbacks have run (the derived classes run them first).
    ~ObjectHandlerBase() override;
    ObjectHandlerBase(const ObjectHandlerBase&) = delete;
    ObjectHandlerBase& operator=(const ObjectHandlerBase&) = delete;

    // ---- the handler's operations
    // Update (of the manager's face) runs the handler's objects.
    virtual void UpdateCombat() = 0;
    virtual void Retarget() = 0;
    // Takes the action (null: nothing). append and replace as the callers
    // that take a mode number pass them: PlanModeAppend, PlanModeReplace.
    virtual void PlanAction(UnitAction* action, bool append, bool replace) = 0;
    virtual void ClearAllActions() = 0;
    virtual bool HasActions() const = 0;
    virtual void SuspendCurrentAction() {}
    virtual void GetPosition(qlr::Vector3& out) const = 0;
    // The objects the handler's objects hold for foes (for allies).
    virtual void CollectFoes(std::vector<Object*>& out) const = 0;
    virtual void CollectAllies(std::vector<Object*>& out) const = 0;
    virtual void SetStance(int stance) = 0;
    // A behaviour the registry does not hold by that name sets none.
    virtual void SetBehavior(const char* name) = 0;
    virtual void ClearBehavior() = 0;
    virtual void SetCombatBehavior(int value) = 0;
    virtual bool IsSingle() const = 0;
    virtual bool IsUnit() const { return true; }
    virtual void OnMemberRemoved(ObjectHandlerBase* member);
    // Whether the handler is this one or below it.
    virtual bool Contains(const ObjectHandlerBase* handler) const = 0;
    virtual bool HasMembers() const { return true; }
    virtual bool IsAlive() const = 0;
    // Appends the handler's objects (children in order; duplicates stay).
    virtual void BuildObjectList(std::vector<Object*>& out) const = 0;
    virtual int CountObjects() const = 0;
    virtual void PostLoad() {}

    // The two flags of a mode number: 0 replaces the plan, 1 queues behind
    // it, 2 or more runs at once and resumes what ran after it.
    static bool PlanModeAppend(int mode) { return mode < 2; }
    static bool PlanModeReplace(int mode) { return mode == 0; }

    // The largest distance from the handler's position to one of its
    // objects; 0 for one object, kNoCoherency for none.
    float GetCoherency() const;
    // The type all of the handler's objects share; 0 for none or mixed.
    int GetType() const;

    ObjectHandlerBase* GetParent() const { return m_parent; }
    // The link alone: nothing else changes.
    void SetParentLink(ObjectHandlerBase* parent) { m_parent = parent; }
    // The handler without parent above this one (this one without parent).
    ObjectHandlerBase* GetTopParent();
    // Moves the handler under the new parent, or makes it top-level for
    // null. Refused (false, nothing changes) for a single-object parent,
    // for the handler itself and for a handler below it.
    bool SetParent(ObjectHandlerBase* parent);

    // The instance's method of that name is called with the handler when
    // the handler goes. False for a method its class lacks or an instance
    // that already has an entry (which keeps its first method).
    bool RegisterDestroyCallback(qlr::Instance* instance, const char* method);
    void RemoveAllCallbacks(qlr::Instance* instance);
    std::size_t CountDestroyCallbacks() const { return m_destroyCallbacks.size(); }

    // The key the save files the handler under, and every reference to it
    // names: the address of its script object, which script variables that
    // hold the handler store too.
    const void* GetSaveKey() const override { return static_cast<const qlr::Instance*>(this); }

    // ---- the AI manager's face
    bool HasParent() const override { return m_parent != nullptr; }
    bool IsActive() const override { return IsAlive(); }
    void AfterUpdate() override { UpdateCombat(); }
    void AfterLoad() override { PostLoad(); }
    // The script class name it was made with.
    const char* GetClassName() const override { return m_className.c_str(); }
    void Write(qlr::SerializeOutputAdapter& out) override;
    // False (with the adapter's read error set) for a record cut short or
    // one whose references the resolver does not vouch for.
    virtual bool Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver);
    void Serialize(qlr::SerializeOutputAdapter& out) override { Write(out); }
    // Through a resolver of the library's own objects.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // Handlers are deleted by their owner (the AI manager or the parent),
    // never by the scripts' delete.
    void Delete() override {}

    // ---- script natives (receiver: this handler)
    void NativePlanAction(qlr::Instance* action, bool append, bool replace);
    void NativeClearAllActions() { ClearAllActions(); }
    bool NativeHasActions() { return HasActions(); }
    void NativeSetStance(int stance) { SetStance(stance); }
    void NativeSetCombatBehavior(int value) { SetCombatBehavior(value); }
    qlr::Vector3 NativeGetPosition();
    float NativeGetCoherency() { return GetCoherency(); }
    int NativeGetType() { return GetType(); }
    ObjectHandlerBase* NativeGetTopParent() { return GetTopParent(); }
    void NativeSetParent(qlr::Instance* parent);
    // The array natives: (out Object list[]) -> int, writing at most the
    // array's declared size.
    void NativeBuildObjectList(qlr::IVariable** args, qlr::Variable* result);
    void NativeGetAllies(qlr::IVariable** args, qlr::Variable* result);
    void NativeGetFoes(qlr::IVariable** args, qlr::Variable* result);
    void NativeGetAttackers(qlr::IVariable** args, qlr::Variable* result);
    void NativeRegisterDestroyCallback(qlr::Instance* instance, const char* method);
    void NativeRemoveAllCallbacks(qlr::Instance* instance);

    // The process-wide scratch lists the handlers' queries use, emptied at
    // each use: 0 the queries of the base and the natives, 1 the position,
    // 2 the natives' answers, 3 free for a derived class.
    static constexpr int kScratchLists = 4;
    static std::vector<Object*>& ScratchList(int slot);

protected:
    // Calls every destroy callback once (in the order of the instances'
    // serials) and empties the list; the first step of every destructor.
    void RunDestroyCallbacks();
    // Out of the parent's children (a handler that goes leaves no address
    // behind there); the link is cleared.
    void LeaveParent();
    // The callbacks and the parent as the record holds them.
    void WriteBase(qlr::SerializeOutputAdapter& out) const;
    bool ReadBase(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver);

private:
    struct DestroyCallback {
        qlr::InstanceRef instance;
        int method = -1;
    };

    ObjectHandlerBase* m_parent = nullptr;
    // By the instance's serial.
    std::map<unsigned, DestroyCallback> m_destroyCallbacks;
    std::string m_className;
};
