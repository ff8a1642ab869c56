#include "AILib/TargetingComponent.h"

#include <cmath>

#include "AILib/AITargetMemoryFace.h"
#include "AILib/Object.h"
#include "core/qlr_serialize.h"

namespace tideai {

void TargetingComponent::RefreshMemory(const std::vector<Object*>& candidates)
{
    if (m_memory)
        m_memory->Refresh(m_owner, candidates);
}

void TargetingComponent::Clear()
{
    m_target = nullptr;
    m_memory = nullptr;
    m_savedTarget = nullptr;
}

void TargetingComponent::Write(qlr::SerializeOutputAdapter& out, const Object* target) const
{
    out.WriteFloat(m_health);
    out.WriteFloat(m_reaction);
    out.WriteBool(m_attackable);
    out.WriteBool(m_attacking);
    out.WriteUInt32(m_combatBehaviour);
    out.WriteReference(Object::kSaveTag, target);
}

bool TargetingComponent::Read(qlr::SerializeInputAdapter& in)
{
    const float health = in.ReadFloat();
    const float reaction = in.ReadFloat();
    const bool attackable = in.ReadBool();
    const bool attacking = in.ReadBool();
    const std::uint32_t combatBehaviour = in.ReadUInt32();
    const void* target = in.ReadReference(Object::kSaveTag);
    if (in.HasReadError() || !std::isfinite(health) || health < 0.0f || health > 1.0f || !std::isfinite(reaction)) {
        in.SetReadError();
        return false;
    }
    m_health = health;
    m_reaction = reaction;
    m_attackable = attackable;
    m_attacking = attacking;
    m_combatBehaviour = combatBehaviour;
    m_target = nullptr;
    m_savedTarget = target;
    return true;
}

} // namespace tideai
