// The native part of a tactics manager (script class "TacticsManagerBase"
// and the classes derived from it): the tactics it owns, the assignment
// records the script hands it (script objects whose first member is the
// handler and whose second is the tactic it works for), the handlers no
// tactic holds, and the side it works for, with the native default of
// every hook. TacticsManager (script class "TacticsManager") makes each
// hook call the script method of the same name.
//
// Built, it registers with the AI manager there is; the AI manager's
// teardown releases those it still has, and one deleted before (by its
// owner or the scripts) leaves the AI manager's list as it goes.
//
// Each update (Update): every record whose tactic no longer validates,
// manages or needs its handler is dropped, the handler's actions cleared
// and the handler made unassigned again; every tactic that no longer
// validates is deleted; GenerateTactics; then each tactic's BeforeUpdate
// and Update. A record naming a tactic that goes (here or through
// RemoveTactic) is dropped first and its handler made unassigned, so no
// record outlives its tactic; a record naming a handler that leaves the
// AI is dropped with it.
//
// The sets keep the order in which their entries came. Save record: the
// count of tactics, then each tactic's own record in set order (the
// manager's script variables, records and unassigned handlers are not
// saved); the tactics are made again by the script before a load, and a
// load whose count differs from the tactics present fails. Main thread
// only.
#pragma once

#include <vector>

#include "AILib/AITacticsManagerFace.h"
#include "script/qlr_instance.h"
#include "script/qlr_instanceref.h"

namespace qlr {
struct IVariable;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class Variable;
} // namespace qlr

class ObjectHandlerBase;
class Player;
class TacticBase;

class TacticsManagerBase : public qlr::Instance, public tideai::AITacticsManagerFace {
public:
    // The creation argument is not used.
    explicit TacticsManagerBase(const void* arg = nullptr);
    // Deletes its tactics and its records.
    ~TacticsManagerBase() override;
    TacticsManagerBase(const TacticsManagerBase&) = delete;
    TacticsManagerBase& operator=(const TacticsManagerBase&) = delete;

    // ---- hooks
    virtual void GenerateTactics() {}
    // The handler becomes unassigned.
    virtual void OnObjectAdd(ObjectHandlerBase* handler);
    // The handler leaves the manager: the unassigned set, or every tactic
    // that holds it (RemoveManagedObject, else ReturnObject); its records go.
    virtual void OnObjectRemove(ObjectHandlerBase* handler);

    // ---- the AI manager's face
    void Update() override;
    void OnObjectRemove(tideai::AIHandlerFace* handler) override;
    void Release() override { Delete(); }

    // ---- tactics and handlers
    void AddTactic(TacticBase* tactic);
    // 1 when the tactic was the manager's: its records go, DropAllObjects,
    // then it is deleted; 0 otherwise.
    int RemoveTactic(TacticBase* tactic);
    // The record (a script object) is the manager's from now on.
    void ManageObject(qlr::Instance* record);
    // The handler's former place among the unassigned handlers, or -1 when
    // it is not one of them.
    int NotifyObjectAssigned(ObjectHandlerBase* handler);
    // The unassigned handler at that place, taken out; null for a place
    // outside the set.
    ObjectHandlerBase* NotifyObjectAssignedAt(int index);
    // Stores the side here and in every tactic.
    void SetPlayer(Player* player);
    Player* GetPlayer() const { return m_player; }

    // The living tactics and records, in set order.
    std::vector<TacticBase*> GetTactics() const;
    std::vector<qlr::Instance*> GetRecords() const;
    const std::vector<ObjectHandlerBase*>& GetUnassigned() const { return m_unassigned; }

    // ---- save
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- script natives (receiver: this manager); the arrays are
    // (out list[], out int count), cleared to their declared size first.
    void NativeGetTactics(qlr::IVariable** args, qlr::Variable* result);
    void NativeGetUnassignedObjects(qlr::IVariable** args, qlr::Variable* result);
    void NativeGetManagedObjects(qlr::IVariable** args, qlr::Variable* result);
    Player* NativeGetPlayer() { return m_player; }
    void NativeAddTactic(qlr::Instance* tactic);
    int NativeRemoveTactic(qlr::Instance* tactic);
    void NativeManageObject(qlr::Instance* record) { ManageObject(record); }
    int NativeNotifyObjectAssigned(qlr::Instance* handler);
    ObjectHandlerBase* NativeNotifyObjectAssignedAt(int index) { return NotifyObjectAssignedAt(index); }

private:
    // The record's handler and tactic (its first two members); null for
    // a member that is not one.
    static ObjectHandlerBase* RecordHandler(qlr::Instance* record);
    static TacticBase* RecordTactic(qlr::Instance* record);
    // Drops the record at that place and deletes it.
    void DropRecordAt(std::size_t index);
    // Every record naming the tactic goes; its handler, with its actions
    // cleared, is unassigned again.
    void DropRecordsOf(const TacticBase* tactic);
    void MakeUnassigned(ObjectHandlerBase* handler);
    int IndexOfTactic(const TacticBase* tactic) const;

    std::vector<qlr::InstanceRef> m_records;
    std::vector<ObjectHandlerBase*> m_unassigned;
    std::vector<qlr::InstanceRef> m_tactics;
    Player* m_player = nullptr;
};
