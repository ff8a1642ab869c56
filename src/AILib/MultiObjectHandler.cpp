#include "AILib/MultiObjectHandler.h"

#include <algorithm>

#include "AILib/AIManager.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/HandlerLoadResolver.h"
#include "AILib/Object.h"
#include "core/qlr_serialize.h"

MultiObjectHandler::MultiObjectHandler(const char* className) : MultiObjectHandler(nullptr, className) {}

MultiObjectHandler::MultiObjectHandler(ObjectHandlerBase* parent, const char* className)
    : ObjectHandlerBase(className)
{
    SetParentLink(parent);
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->AddHandler(this);
}

MultiObjectHandler::~MultiObjectHandler()
{
    RunDestroyCallbacks();
    LeaveParent();
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->RemoveHandler(this);
    // A child that goes tells its parent (OnMemberRemoved): it is no
    // longer listed by then.
    std::unique_ptr<std::vector<ObjectHandlerBase*>> children = std::move(m_children);
    if (children)
        for (ObjectHandlerBase* child : *children) {
            child->SetParentLink(nullptr);
            delete child;
        }
}

std::vector<ObjectHandlerBase*> MultiObjectHandler::Children() const
{
    return m_children ? *m_children : std::vector<ObjectHandlerBase*>();
}

void MultiObjectHandler::AddChild(ObjectHandlerBase* handler)
{
    // A handler above this one (or this one) would close a ring.
    if (!handler || handler->Contains(this))
        return;
    if (!m_children)
        m_children = std::make_unique<std::vector<ObjectHandlerBase*>>();
    if (std::find(m_children->begin(), m_children->end(), handler) == m_children->end())
        m_children->push_back(handler);
}

void MultiObjectHandler::RemoveChild(ObjectHandlerBase* handler)
{
    if (m_children)
        m_children->erase(std::remove(m_children->begin(), m_children->end(), handler), m_children->end());
}

void MultiObjectHandler::Update(float timeSlice)
{
    for (ObjectHandlerBase* child : Children())
        child->Update(timeSlice);
}

void MultiObjectHandler::UpdateCombat()
{
    for (ObjectHandlerBase* child : Children())
        child->UpdateCombat();
}

void MultiObjectHandler::Retarget()
{
    for (ObjectHandlerBase* child : Children())
        child->Retarget();
}

void MultiObjectHandler::PlanAction(UnitAction* action, bool append, bool replace)
{
    if (!action)
        return;
    std::unique_ptr<UnitAction> owned(action);
    for (ObjectHandlerBase* child : Children())
        child->PlanAction(owned->Clone().release(), append, replace);
}

void MultiObjectHandler::ClearAllActions()
{
    for (ObjectHandlerBase* child : Children())
        child->ClearAllActions();
}

bool MultiObjectHandler::HasActions() const
{
    if (m_children)
        for (const ObjectHandlerBase* child : *m_children)
            if (child->HasActions())
                return true;
    return false;
}

void MultiObjectHandler::GetPosition(qlr::Vector3& out) const
{
    std::vector<Object*>& objects = ScratchList(1);
    BuildObjectList(objects);
    out = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (objects.empty())
        return;
    for (const Object* object : objects) {
        qlr::Vector3 at(0.0f, 0.0f, 0.0f);
        object->GetPositionLocked(at);
        out = out + at;
    }
    out = out * (1.0f / static_cast<float>(objects.size()));
}

void MultiObjectHandler::CollectFoes(std::vector<Object*>& out) const
{
    if (m_children)
        for (const ObjectHandlerBase* child : *m_children)
            child->CollectFoes(out);
}

void MultiObjectHandler::CollectAllies(std::vector<Object*>& out) const
{
    if (m_children)
        for (const ObjectHandlerBase* child : *m_children)
            child->CollectAllies(out);
}

void MultiObjectHandler::SetStance(int stance)
{
    for (ObjectHandlerBase* child : Children())
        child->SetStance(stance);
}

void MultiObjectHandler::SetBehavior(const char* name)
{
    for (ObjectHandlerBase* child : Children())
        child->SetBehavior(name);
}

void MultiObjectHandler::ClearBehavior()
{
    for (ObjectHandlerBase* child : Children())
        child->ClearBehavior();
}

void MultiObjectHandler::SetCombatBehavior(int value)
{
    for (ObjectHandlerBase* child : Children())
        child->SetCombatBehavior(value);
}

bool MultiObjectHandler::Contains(const ObjectHandlerBase* handler) const
{
    if (handler == this)
        return true;
    if (m_children)
        for (const ObjectHandlerBase* child : *m_children)
            if (child->Contains(handler))
                return true;
    return false;
}

bool MultiObjectHandler::IsAlive() const
{
    if (m_children)
        for (const ObjectHandlerBase* child : *m_children)
            if (child->IsAlive())
                return true;
    return false;
}

void MultiObjectHandler::BuildObjectList(std::vector<Object*>& out) const
{
    if (m_children)
        for (const ObjectHandlerBase* child : *m_children)
            child->BuildObjectList(out);
}

int MultiObjectHandler::CountObjects() const
{
    int count = 0;
    if (m_children)
        for (const ObjectHandlerBase* child : *m_children)
            count += child->CountObjects();
    return count;
}

void MultiObjectHandler::PostLoad()
{
    for (ObjectHandlerBase* child : Children())
        child->PostLoad();
}

void MultiObjectHandler::Write(qlr::SerializeOutputAdapter& out)
{
    WriteBase(out);
    const std::vector<ObjectHandlerBase*> children = Children();
    out.WriteUInt32(static_cast<qlr::uint>(children.size()));
    for (ObjectHandlerBase* child : children) {
        out.WriteReference(tideai::AIManager::kHandlerTag, child->GetSaveKey());
        out.BeginObject(tideai::AIManager::kHandlerTag, child->GetClassName(), child->GetSaveKey());
        child->Write(out);
        out.EndObject();
    }
}

bool MultiObjectHandler::Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver)
{
    if (!ReadBase(in, resolver))
        return false;
    const qlr::uint count = in.ReadUInt32();
    if (in.HasReadError())
        return false;
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    for (qlr::uint i = 0; i < count; ++i) {
        void* created = HandlerLoadResolver::ReadCreated(in, tideai::AIManager::kHandlerTag);
        if (in.HasReadError())
            return false;
        // A child named twice, or one that holds this handler, stays where
        // it is.
        ObjectHandlerBase* child = created ? resolver.HandlerFor(created) : nullptr;
        if (!child || child->Contains(this) || !resolver.ClaimHandler(created))
            continue;
        AddChild(child);
        child->SetParentLink(this);
        // It made itself top-level when it was made.
        if (manager)
            manager->RemoveHandler(child);
    }
    return true;
}
