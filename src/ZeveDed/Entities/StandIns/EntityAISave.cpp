// The AI object's and its handler's records in a save.
#include <algorithm>
#include <cmath>
#include <string>

#include "ZeveDed/Entities/Actions/EntityActionAgent.h"
#include "ZeveDed/Entities/Actions/UnitAction.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "core/qlr_serialize.h"

namespace game {

namespace {

constexpr qlr::uint kEntityAIHandlerTag = qlr::MakeTypeCode('N', 'H', 'I', 'A');

} // namespace

EntityAI* EntityAI::FindLive(const void* address)
{
    if (!address)
        return nullptr;
    for (EntityAI* ai : All())
        if (static_cast<const void*>(ai) == address)
            return ai;
    return nullptr;
}

void EntityAI::WriteRecord(qlr::SerializeOutputAdapter& out, const std::vector<const EntityAI*>& saved) const
{
    out.WriteUInt32(m_references);
    out.WriteReference(kEntityAIHandlerTag, m_hasHandler ? HandlerKey() : nullptr);
    out.WriteInt32(m_stance);
    out.WriteString(qlr::CStr(m_behaviour.c_str()));
    const std::uint8_t flags =
        static_cast<std::uint8_t>((m_objectFlags & ~4u) | (m_enabled ? 4u : 0u));
    for (int bit = 0; bit < 5; ++bit)
        out.WriteBool(((flags >> bit) & 1u) != 0);
    out.WriteBool(m_preciseArrival);
    out.WriteFloat(m_pauseEnd);
    out.WriteUInt32(m_obstacleIgnoreMask);
    // The targeting record.
    out.WriteFloat(m_health);
    out.WriteFloat(m_reaction);
    out.WriteBool(m_attackable);
    out.WriteBool(m_attacking);
    out.WriteUInt32(m_combatBehaviour);
    auto* target = dynamic_cast<InteractiveEntity*>(m_target.entity);
    const EntityAI* targetAI = target ? target->GetAI() : nullptr;
    const bool named = targetAI && std::find(saved.begin(), saved.end(), targetAI) != saved.end();
    out.WriteReference(UnitAction::TAG_AIOBJECT, named ? targetAI->ObjectKey() : nullptr);
}

bool EntityAI::ReadRecord(qlr::SerializeInputAdapter& in)
{
    const std::uint32_t references = in.ReadUInt32();
    const bool handler = in.ReadReference(kEntityAIHandlerTag) != nullptr;
    const int stance = in.ReadInt32();
    const char* behaviour = in.ReadString();
    const std::string behaviourName = behaviour ? behaviour : "";
    std::uint8_t flags = 0;
    for (int bit = 0; bit < 5; ++bit)
        flags = static_cast<std::uint8_t>(flags | (in.ReadBool() ? 1u << bit : 0u));
    const bool preciseArrival = in.ReadBool();
    const float pauseEnd = in.ReadFloat();
    const std::uint32_t obstacleIgnoreMask = in.ReadUInt32();
    const float health = in.ReadFloat();
    const float reaction = in.ReadFloat();
    const bool attackable = in.ReadBool();
    const bool attacking = in.ReadBool();
    const std::uint32_t combatBehaviour = in.ReadUInt32();
    EntityAI* target = FindLive(in.ReadReference(UnitAction::TAG_AIOBJECT));
    // A record cut short reads on into what follows its block.
    const bool whole = !in.HasReadError() && in.CheckEnd(in.GetCurrentObject());
    if (!whole || !std::isfinite(pauseEnd) || !std::isfinite(health) || health < 0.0f ||
        health > 1.0f || !std::isfinite(reaction) || target == this)
        return false;
    m_references = references;
    m_hasHandler = handler;
    m_stance = stance;
    m_behaviour = behaviourName;
    m_objectFlags = flags;
    m_preciseArrival = preciseArrival;
    m_pauseEnd = pauseEnd;
    m_obstacleIgnoreMask = obstacleIgnoreMask;
    SetHealth(health);
    m_reaction = reaction;
    m_attackable = attackable;
    m_attacking = attacking;
    m_combatBehaviour = combatBehaviour;
    m_savedTarget = target;
    return true;
}

void EntityAI::ResolveSavedTarget()
{
    EntityAI* target = FindLive(m_savedTarget);
    m_savedTarget = nullptr;
    if (target && target->GetEntity())
        m_target.entity = target->GetEntity();
}

void EntityAI::WriteHandlerRecord(qlr::SerializeOutputAdapter& out, const void* plan) const
{
    out.WriteReference(kEntityAIHandlerTag, nullptr);
    out.WriteUInt32(0);
    out.WriteReference(UnitAction::TAG_AIOBJECT, ObjectKey());
    out.WriteReference(UnitAction::TAG_PLAN, plan);
}

bool EntityAI::AttachEntity(InteractiveEntity* entity)
{
    if (m_entity || !entity)
        return false;
    m_entity = entity;
    m_agent = std::make_unique<EntityActionAgent>(entity, this);
    for (Task& task : m_plan)
        if (task.action)
            task.action->SetAgent(m_agent.get());
    return true;
}

} // namespace game
