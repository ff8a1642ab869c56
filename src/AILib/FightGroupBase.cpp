#include "AILib/FightGroupBase.h"

#include "AILib/AIManager.h"
#include "AILib/Object.h"

namespace {

Object* TargetOf(const void* arg)
{
    return static_cast<Object*>(const_cast<void*>(arg));
}

} // namespace

FightGroupBase::FightGroupBase(const void* arg) : m_target(TargetOf(arg)) {}

FightGroupBase::~FightGroupBase()
{
    for (const ObjectRef& member : m_members)
        if (member->GetFightGroup() == this)
            member->SetFightGroup(nullptr);
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->ForgetFightGroup(this);
}

void FightGroupBase::AdoptTarget(Object* target)
{
    if (!m_target && target)
        m_target = ObjectRef(target);
}

void FightGroupBase::OnMemberAdded(Object*) {}

void FightGroupBase::OnMemberRemoved(Object*) {}

void FightGroupBase::Process() {}

bool FightGroupBase::HasMember(const Object* object) const
{
    for (const ObjectRef& member : m_members)
        if (member.Get() == object)
            return true;
    return false;
}

std::vector<Object*> FightGroupBase::GetMembers() const
{
    std::vector<Object*> out;
    for (const ObjectRef& member : m_members)
        out.push_back(member.Get());
    return out;
}

void FightGroupBase::AddMember(Object* object)
{
    if (!object || HasMember(object))
        return;
    m_members.emplace_back(object);
    object->SetFightGroup(this);
    OnMemberAdded(object);
}

bool FightGroupBase::IsAlive() const
{
    return m_target && m_target->IsAlive() && !m_members.empty();
}

bool FightGroupBase::UpdateMembers()
{
    if (!m_target || !m_target->IsAlive()) {
        std::vector<ObjectRef> members;
        members.swap(m_members);
        for (const ObjectRef& member : members)
            if (member->GetFightGroup() == this)
                member->SetFightGroup(nullptr);
        return false;
    }
    for (std::size_t i = 0; i < m_members.size();) {
        Object* member = m_members[i].Get();
        if (!member->IsAlive()) {
            // Its group reference and the hooks are left alone.
            m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        int hitZone = -1;
        if (member->GetAttackTarget(hitZone) == m_target.Get()) {
            ++i;
            continue;
        }
        // Held until the hook has run.
        const ObjectRef leaving = m_members[i];
        m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(i));
        if (member->GetFightGroup() == this)
            member->SetFightGroup(nullptr);
        OnMemberRemoved(member);
    }
    return !m_members.empty();
}
