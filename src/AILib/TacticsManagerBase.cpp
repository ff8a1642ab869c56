#include "AILib/TacticsManagerBase.h"

#include <algorithm>

#include "AILib/AIManager.h"
#include "AILib/HandlerLoadResolver.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/Player.h"
#include "AILib/TacticBase.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

namespace {

// The script's (out list[], out int count): the array cleared to its
// declared size, then the entries up to that size, and the count written.
template <class T> void AnswerList(qlr::IVariable** args, const std::vector<T*>& entries)
{
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(0);
    const unsigned size = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[0] ? static_cast<qlr::IVariable*>(args[0]->p) : nullptr;
    qlr::IVariable* count = args ? args[1] : nullptr;
    unsigned written = 0;
    if (elements) {
        for (unsigned i = 0; i < size; ++i)
            elements[i].SetPtr(nullptr);
        for (; written < size && written < entries.size(); ++written)
            elements[written].SetPtr(static_cast<qlr::Instance*>(entries[written]));
    }
    if (count)
        count->SetInt(static_cast<int>(written));
}

// The record's member at that place as an instance; null when the record
// has no such member.
qlr::Instance* RecordMember(qlr::Instance* record, unsigned index)
{
    const qlr::Class* cls = record ? record->GetClass() : nullptr;
    if (!cls || index >= cls->GetNumVariables())
        return nullptr;
    const qlr::Variable* member = cls->GetVariable(index);
    if (!member || member->kind != qlr::VT_CLASS || member->IsPtr())
        return nullptr;
    return static_cast<qlr::Instance*>(record->GetIVariable(index)->p);
}

} // namespace

TacticsManagerBase::TacticsManagerBase(const void*)
{
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->AddTacticsManager(this);
}

TacticsManagerBase::~TacticsManagerBase()
{
    // A manager the scripts delete is not left in the AI manager's list.
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->RemoveTacticsManager(this);
    std::vector<qlr::InstanceRef> tactics;
    tactics.swap(m_tactics);
    std::vector<qlr::InstanceRef> records;
    records.swap(m_records);
    for (const qlr::InstanceRef& record : records)
        if (qlr::Instance* instance = record.Get())
            instance->Delete();
    for (const qlr::InstanceRef& tactic : tactics)
        if (qlr::Instance* instance = tactic.Get())
            instance->Delete();
}

ObjectHandlerBase* TacticsManagerBase::RecordHandler(qlr::Instance* record)
{
    return dynamic_cast<ObjectHandlerBase*>(RecordMember(record, 0));
}

TacticBase* TacticsManagerBase::RecordTactic(qlr::Instance* record)
{
    return dynamic_cast<TacticBase*>(RecordMember(record, 1));
}

void TacticsManagerBase::OnObjectAdd(ObjectHandlerBase* handler)
{
    if (handler && std::find(m_unassigned.begin(), m_unassigned.end(), handler) == m_unassigned.end())
        m_unassigned.push_back(handler);
}

void TacticsManagerBase::OnObjectRemove(ObjectHandlerBase* handler)
{
    if (!handler)
        return;
    // No record may name a handler that is gone.
    for (std::size_t i = 0; i < m_records.size();) {
        if (RecordHandler(m_records[i].Get()) == handler)
            DropRecordAt(i);
        else
            ++i;
    }
    const auto it = std::find(m_unassigned.begin(), m_unassigned.end(), handler);
    if (it != m_unassigned.end()) {
        m_unassigned.erase(it);
        return;
    }
    for (TacticBase* tactic : GetTactics()) {
        if (tactic->Manages(handler))
            tactic->RemoveManagedObject(handler);
        else if (tactic->HasBorrowed(handler))
            tactic->ReturnObject(handler);
    }
}

void TacticsManagerBase::OnObjectRemove(tideai::AIHandlerFace* handler)
{
    if (auto* base = dynamic_cast<ObjectHandlerBase*>(handler))
        OnObjectRemove(base);
}

void TacticsManagerBase::DropRecordAt(std::size_t index)
{
    qlr::Instance* record = m_records[index].Get();
    m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(index));
    if (record)
        record->Delete();
}

void TacticsManagerBase::MakeUnassigned(ObjectHandlerBase* handler)
{
    if (!handler)
        return;
    handler->ClearAllActions();
    OnObjectAdd(handler);
}

void TacticsManagerBase::DropRecordsOf(const TacticBase* tactic)
{
    for (std::size_t i = 0; i < m_records.size();) {
        qlr::Instance* record = m_records[i].Get();
        if (record && RecordTactic(record) != tactic) {
            ++i;
            continue;
        }
        ObjectHandlerBase* handler = RecordHandler(record);
        DropRecordAt(i);
        MakeUnassigned(handler);
    }
}

void TacticsManagerBase::Update()
{
    // 1. The assignments: a record stays while its tactic validates,
    // manages its handler and needs it, tested in that order.
    for (std::size_t i = 0; i < m_records.size();) {
        qlr::Instance* record = m_records[i].Get();
        ObjectHandlerBase* handler = RecordHandler(record);
        TacticBase* tactic = RecordTactic(record);
        if (record && handler && tactic && tactic->Validate() && tactic->Manages(handler) && tactic->Needs(handler)) {
            ++i;
            continue;
        }
        if (!record) {
            // The scripts deleted it: nothing is left to read.
            m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (tactic && handler)
            tactic->RemoveManagedObject(handler);
        // The hooks may have changed the records: the record is found again.
        const auto at = std::find_if(m_records.begin(), m_records.end(),
                                     [record](const qlr::InstanceRef& r) { return r.Get() == record; });
        if (at != m_records.end())
            DropRecordAt(static_cast<std::size_t>(at - m_records.begin()));
        MakeUnassigned(handler);
    }
    // 2. The tactics that no longer validate go, and with them any record
    // that still names them.
    for (std::size_t i = 0; i < m_tactics.size();) {
        auto* tactic = dynamic_cast<TacticBase*>(m_tactics[i].Get());
        if (tactic && tactic->Validate()) {
            ++i;
            continue;
        }
        m_tactics.erase(m_tactics.begin() + static_cast<std::ptrdiff_t>(i));
        if (tactic) {
            DropRecordsOf(tactic);
            tactic->Delete();
        }
    }
    // 3.
    GenerateTactics();
    // 4.
    for (TacticBase* tactic : GetTactics()) {
        if (IndexOfTactic(tactic) < 0)
            continue;
        tactic->BeforeUpdate();
        if (IndexOfTactic(tactic) >= 0)
            tactic->Update();
    }
}

int TacticsManagerBase::IndexOfTactic(const TacticBase* tactic) const
{
    for (std::size_t i = 0; i < m_tactics.size(); ++i)
        if (tactic && m_tactics[i].Get() == static_cast<const qlr::Instance*>(tactic))
            return static_cast<int>(i);
    return -1;
}

void TacticsManagerBase::AddTactic(TacticBase* tactic)
{
    if (!tactic || IndexOfTactic(tactic) >= 0)
        return;
    m_tactics.emplace_back(tactic);
}

int TacticsManagerBase::RemoveTactic(TacticBase* tactic)
{
    const int index = IndexOfTactic(tactic);
    if (index < 0)
        return 0;
    m_tactics.erase(m_tactics.begin() + index);
    // No record may name the tactic once it is gone.
    DropRecordsOf(tactic);
    tactic->DropAllObjects();
    tactic->Delete();
    return 1;
}

void TacticsManagerBase::ManageObject(qlr::Instance* record)
{
    if (!record)
        return;
    for (const qlr::InstanceRef& held : m_records)
        if (held.Get() == record)
            return;
    m_records.emplace_back(record);
}

int TacticsManagerBase::NotifyObjectAssigned(ObjectHandlerBase* handler)
{
    const auto it = handler ? std::find(m_unassigned.begin(), m_unassigned.end(), handler) : m_unassigned.end();
    if (it == m_unassigned.end())
        return -1;
    const auto index = static_cast<int>(it - m_unassigned.begin());
    m_unassigned.erase(it);
    return index;
}

ObjectHandlerBase* TacticsManagerBase::NotifyObjectAssignedAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_unassigned.size())
        return nullptr;
    ObjectHandlerBase* handler = m_unassigned[static_cast<std::size_t>(index)];
    m_unassigned.erase(m_unassigned.begin() + index);
    return handler;
}

void TacticsManagerBase::SetPlayer(Player* player)
{
    m_player = player;
    for (TacticBase* tactic : GetTactics())
        tactic->SetPlayer(player);
}

std::vector<TacticBase*> TacticsManagerBase::GetTactics() const
{
    std::vector<TacticBase*> out;
    for (const qlr::InstanceRef& held : m_tactics)
        if (auto* tactic = dynamic_cast<TacticBase*>(held.Get()))
            out.push_back(tactic);
    return out;
}

std::vector<qlr::Instance*> TacticsManagerBase::GetRecords() const
{
    std::vector<qlr::Instance*> out;
    for (const qlr::InstanceRef& held : m_records)
        if (qlr::Instance* record = held.Get())
            out.push_back(record);
    return out;
}

void TacticsManagerBase::Serialize(qlr::SerializeOutputAdapter& out)
{
    const std::vector<TacticBase*> tactics = GetTactics();
    out.WriteUInt32(static_cast<qlr::uint>(tactics.size()));
    for (TacticBase* tactic : tactics)
        tactic->Serialize(out);
}

void TacticsManagerBase::Serialize(qlr::SerializeInputAdapter& in)
{
    const qlr::uint count = in.ReadUInt32();
    if (in.HasReadError())
        return;
    // The records after the count are the tactics' in order: a count that
    // differs from the tactics present would read the rest of the save out
    // of step.
    const std::vector<TacticBase*> tactics = GetTactics();
    if (count != tactics.size()) {
        qlr::LogSeamF(4, "!!! Tactics manager: the save holds %u tactics, %zu are present", count, tactics.size());
        in.SetReadError();
        return;
    }
    for (TacticBase* tactic : tactics) {
        tactic->Serialize(in);
        if (in.HasReadError())
            return;
    }
}

void TacticsManagerBase::NativeGetTactics(qlr::IVariable** args, qlr::Variable*)
{
    AnswerList(args, GetTactics());
}

void TacticsManagerBase::NativeGetUnassignedObjects(qlr::IVariable** args, qlr::Variable*)
{
    AnswerList(args, m_unassigned);
}

void TacticsManagerBase::NativeGetManagedObjects(qlr::IVariable** args, qlr::Variable*)
{
    AnswerList(args, GetRecords());
}

void TacticsManagerBase::NativeAddTactic(qlr::Instance* tactic)
{
    AddTactic(dynamic_cast<TacticBase*>(tactic));
}

int TacticsManagerBase::NativeRemoveTactic(qlr::Instance* tactic)
{
    return RemoveTactic(dynamic_cast<TacticBase*>(tactic));
}

int TacticsManagerBase::NativeNotifyObjectAssigned(qlr::Instance* handler)
{
    return NotifyObjectAssigned(dynamic_cast<ObjectHandlerBase*>(handler));
}
