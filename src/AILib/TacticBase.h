// The native part of a tactic (script class "TacticBase" and the classes
// derived from it): the handlers it manages (assigned), the handlers lent
// to it for a while (borrowed), the side it works for and its name, with
// the native default of every hook. Tactic (script class "Tactic") makes
// each hook call the script method of the same name.
//
// The handler sets keep the order in which the handlers came (each at most
// once). A tactic holds no reference on its handlers: a handler that goes
// leaves every tactic of the tactics managers first (the AI manager's
// RemoveHandler).
//
// Save record, after the script variables the engine writes: the name,
// then the count of assigned handlers and one "AIHN" reference each, then
// the same for the borrowed handlers. Reading restores the name and both
// sets and calls no hook. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "script/qlr_instance.h"

namespace qlr {
struct IVariable;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class Variable;
} // namespace qlr

class HandlerLoadResolver;
class ObjectHandlerBase;
class Player;

class TacticBase : public qlr::Instance {
public:
    // The creation argument is not used.
    explicit TacticBase(const void* arg = nullptr);
    ~TacticBase() override;
    TacticBase(const TacticBase&) = delete;
    TacticBase& operator=(const TacticBase&) = delete;

    // ---- hooks (nothing, false or 0 here)
    virtual void OnAssignObject(ObjectHandlerBase* handler);
    virtual void OnRemoveObject(ObjectHandlerBase* handler);
    // Runs before Update in every update of the manager; empty.
    virtual void BeforeUpdate() {}
    virtual void Update() {}
    virtual bool Offer(qlr::Instance* argument);
    virtual bool Needs(ObjectHandlerBase* handler);
    virtual bool Validate();
    virtual int GetRandomizedForce();

    // OnAssignObject for every assigned handler, in set order.
    void AnnounceAssigned();

    // ---- the sets
    void AssignObject(ObjectHandlerBase* handler);
    void BorrowObject(ObjectHandlerBase* handler);
    // Into the assigned set without OnAssignObject.
    void AddAssignedSilently(ObjectHandlerBase* handler);
    // -1 (and no hook) when the handler is not assigned; else 0 after
    // OnRemoveObject.
    int RemoveManagedObject(ObjectHandlerBase* handler);
    // The same for a borrowed handler.
    int ReturnObject(ObjectHandlerBase* handler);
    // Every assigned handler leaves (each with OnRemoveObject), then every
    // borrowed one.
    void DropAllObjects();
    void ReturnAllObjects();
    // Whether the handler is assigned; a borrowed one does not count.
    bool Manages(const ObjectHandlerBase* handler) const;
    bool HasBorrowed(const ObjectHandlerBase* handler) const;
    const std::vector<ObjectHandlerBase*>& GetAssigned() const { return m_assigned; }
    const std::vector<ObjectHandlerBase*>& GetBorrowed() const { return m_borrowed; }

    void SetPlayer(Player* player) { m_player = player; }
    Player* GetPlayer() const { return m_player; }
    // Copies the text (null is the empty name).
    void SetName(const char* name);
    const char* GetName() const { return m_name.c_str(); }

    // ---- save
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Through a resolver of the library's own objects.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // The record after the script variables; false (with the adapter's
    // read error set) for one cut short.
    bool ReadRecord(qlr::SerializeInputAdapter& in, const HandlerLoadResolver& resolver);
    void WriteRecord(qlr::SerializeOutputAdapter& out) const;

    // ---- script natives (receiver: this tactic)
    // (out ObjectHandlerBase list[], out int count): the assigned
    // handlers, then the borrowed ones that live, packed, up to the
    // array's declared size; the elements past the count stay as they are.
    void NativeGetManagedObjects(qlr::IVariable** args, qlr::Variable* result);
    void NativeSetPlayer(qlr::Instance* player);
    Player* NativeGetPlayer() { return m_player; }
    void NativeAssignObject(qlr::Instance* handler);
    void NativeBorrowObject(qlr::Instance* handler);
    int NativeRemoveManagedObject(qlr::Instance* handler);
    int NativeReturnObject(qlr::Instance* handler);
    void NativeDropAllObjects() { DropAllObjects(); }
    void NativeReturnAllObjects() { ReturnAllObjects(); }
    bool NativeManages(qlr::Instance* handler);
    const char* NativeGetName() { return GetName(); }

private:
    std::vector<ObjectHandlerBase*> m_assigned;
    std::vector<ObjectHandlerBase*> m_borrowed;
    Player* m_player = nullptr;
    std::string m_name;
};
