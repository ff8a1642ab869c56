#include "AILib/TacticBase.h"

#include <algorithm>

#include "AILib/AIManager.h"
#include "AILib/HandlerLoadResolver.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/Player.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

namespace {

bool Holds(const std::vector<ObjectHandlerBase*>& set, const ObjectHandlerBase* handler)
{
    return handler && std::find(set.begin(), set.end(), handler) != set.end();
}

void Insert(std::vector<ObjectHandlerBase*>& set, ObjectHandlerBase* handler)
{
    if (handler && !Holds(set, handler))
        set.push_back(handler);
}

bool Erase(std::vector<ObjectHandlerBase*>& set, const ObjectHandlerBase* handler)
{
    const auto it = handler ? std::find(set.begin(), set.end(), handler) : set.end();
    if (it == set.end())
        return false;
    set.erase(it);
    return true;
}

ObjectHandlerBase* HandlerOf(qlr::Instance* instance)
{
    return dynamic_cast<ObjectHandlerBase*>(instance);
}

void WriteHandlers(qlr::SerializeOutputAdapter& out, const std::vector<ObjectHandlerBase*>& set)
{
    out.WriteUInt32(static_cast<qlr::uint>(set.size()));
    for (const ObjectHandlerBase* handler : set)
        out.WriteReference(tideai::AIManager::kHandlerTag, handler->GetSaveKey());
}

bool ReadHandlers(qlr::SerializeInputAdapter& in, const HandlerLoadResolver& resolver,
                  std::vector<ObjectHandlerBase*>& set)
{
    set.clear();
    const qlr::uint count = in.ReadUInt32();
    if (in.HasReadError())
        return false;
    for (qlr::uint i = 0; i < count; ++i) {
        void* created = HandlerLoadResolver::ReadCreated(in, tideai::AIManager::kHandlerTag);
        if (in.HasReadError())
            return false;
        Insert(set, created ? resolver.HandlerFor(created) : nullptr);
    }
    return true;
}

} // namespace

TacticBase::TacticBase(const void*) {}

TacticBase::~TacticBase() = default;

void TacticBase::OnAssignObject(ObjectHandlerBase*) {}

void TacticBase::OnRemoveObject(ObjectHandlerBase*) {}

bool TacticBase::Offer(qlr::Instance*)
{
    return false;
}

bool TacticBase::Needs(ObjectHandlerBase*)
{
    return false;
}

bool TacticBase::Validate()
{
    return false;
}

int TacticBase::GetRandomizedForce()
{
    return 0;
}

void TacticBase::AnnounceAssigned()
{
    // A hook may change the set: the handlers as they stood.
    const std::vector<ObjectHandlerBase*> assigned = m_assigned;
    for (ObjectHandlerBase* handler : assigned)
        OnAssignObject(handler);
}

void TacticBase::AssignObject(ObjectHandlerBase* handler)
{
    if (!handler)
        return;
    Insert(m_assigned, handler);
    OnAssignObject(handler);
}

void TacticBase::BorrowObject(ObjectHandlerBase* handler)
{
    if (!handler)
        return;
    Insert(m_borrowed, handler);
    OnAssignObject(handler);
}

void TacticBase::AddAssignedSilently(ObjectHandlerBase* handler)
{
    Insert(m_assigned, handler);
}

int TacticBase::RemoveManagedObject(ObjectHandlerBase* handler)
{
    if (!Erase(m_assigned, handler))
        return -1;
    OnRemoveObject(handler);
    return 0;
}

int TacticBase::ReturnObject(ObjectHandlerBase* handler)
{
    if (!Erase(m_borrowed, handler))
        return -1;
    OnRemoveObject(handler);
    return 0;
}

void TacticBase::DropAllObjects()
{
    while (!m_assigned.empty()) {
        ObjectHandlerBase* handler = m_assigned.front();
        m_assigned.erase(m_assigned.begin());
        OnRemoveObject(handler);
    }
    ReturnAllObjects();
}

void TacticBase::ReturnAllObjects()
{
    while (!m_borrowed.empty()) {
        ObjectHandlerBase* handler = m_borrowed.front();
        m_borrowed.erase(m_borrowed.begin());
        OnRemoveObject(handler);
    }
}

bool TacticBase::Manages(const ObjectHandlerBase* handler) const
{
    return Holds(m_assigned, handler);
}

bool TacticBase::HasBorrowed(const ObjectHandlerBase* handler) const
{
    return Holds(m_borrowed, handler);
}

void TacticBase::SetName(const char* name)
{
    m_name = name ? name : "";
}

void TacticBase::WriteRecord(qlr::SerializeOutputAdapter& out) const
{
    out.WriteString(m_name.c_str());
    WriteHandlers(out, m_assigned);
    WriteHandlers(out, m_borrowed);
}

bool TacticBase::ReadRecord(qlr::SerializeInputAdapter& in, const HandlerLoadResolver& resolver)
{
    const char* name = in.ReadString();
    if (in.HasReadError()) {
        return false;
    }
    m_name = name ? name : "";
    if (!ReadHandlers(in, resolver, m_assigned) || !ReadHandlers(in, resolver, m_borrowed)) {
        in.SetReadError();
        return false;
    }
    return true;
}

void TacticBase::Serialize(qlr::SerializeOutputAdapter& out)
{
    qlr::Instance::Serialize(out);
    WriteRecord(out);
}

void TacticBase::Serialize(qlr::SerializeInputAdapter& in)
{
    qlr::Instance::Serialize(in);
    if (in.HasReadError())
        return;
    const HandlerLoadResolver resolver;
    if (!ReadRecord(in, resolver))
        in.SetReadError();
}

void TacticBase::NativeGetManagedObjects(qlr::IVariable** args, qlr::Variable*)
{
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(0);
    const unsigned size = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[0] ? static_cast<qlr::IVariable*>(args[0]->p) : nullptr;
    qlr::IVariable* count = args ? args[1] : nullptr;
    unsigned written = 0;
    if (elements) {
        for (ObjectHandlerBase* handler : m_assigned)
            if (written < size)
                elements[written++].SetPtr(static_cast<qlr::Instance*>(handler));
        for (ObjectHandlerBase* handler : m_borrowed)
            if (written < size && handler->IsAlive())
                elements[written++].SetPtr(static_cast<qlr::Instance*>(handler));
    }
    if (count)
        count->SetInt(static_cast<int>(written));
}

void TacticBase::NativeSetPlayer(qlr::Instance* player)
{
    SetPlayer(dynamic_cast<Player*>(player));
}

void TacticBase::NativeAssignObject(qlr::Instance* handler)
{
    AssignObject(HandlerOf(handler));
}

void TacticBase::NativeBorrowObject(qlr::Instance* handler)
{
    BorrowObject(HandlerOf(handler));
}

int TacticBase::NativeRemoveManagedObject(qlr::Instance* handler)
{
    return RemoveManagedObject(HandlerOf(handler));
}

int TacticBase::NativeReturnObject(qlr::Instance* handler)
{
    return ReturnObject(HandlerOf(handler));
}

bool TacticBase::NativeManages(qlr::Instance* handler)
{
    return Manages(HandlerOf(handler));
}
