// The AI object's and its handler's records in a save.
#include <algorithm>
#include <cmath>
#include <string>

#include "ZeveDed/Entities/Actions/EntityActionAgent.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/EntityAIBehaviour.h"
#include "ZeveDed/Entities/StandIns/EntityAIStance.h"
#include "AILib/AIBehaviorFace.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/AIStanceFace.h"
#include "core/qlr_serialize.h"

namespace game {

EntityAI* EntityAI::FindByObject(const Object* object)
{
    if (!object)
        return nullptr;
    const unsigned serial = object->GetSerial();
    for (EntityAI* ai : All())
        if (ai->GetAgentObject()->GetSerial() == serial)
            return ai;
    return nullptr;
}

void EntityAI::WriteRecord(qlr::SerializeOutputAdapter& out, const std::vector<const EntityAI*>& saved) const
{
    // The object's record carries what this one keeps of it.
    Object& object = *m_agentObject;
    // The record names the handler only once the unit's AI has one for the
    // game; the object keeps its handler either way.
    SingleObjectHandler* handler = GetObjectHandler();
    object.SetHandler(m_hasHandler ? handler : nullptr);
    const tideai::AIStanceFace* current = object.GetCurrentStance();
    if (m_stance < 0)
        object.SetStance(m_stance);
    else if (!current || current->GetIdentifier() != m_stance)
        object.AddStance(new EntityAIStance(m_stance), true);
    object.SetBehavior(EntityAIBehaviour::FindOrRegister(m_behaviour));
    const std::uint8_t flags =
        static_cast<std::uint8_t>((m_objectFlags & ~Object::kActive) | (m_enabled ? Object::kActive : 0u));
    for (std::uint8_t bit = 1; bit != 0x20; bit = static_cast<std::uint8_t>(bit << 1))
        object.SetFlag(bit, (flags & bit) != 0);
    object.SetPreciseArrival(m_preciseArrival);
    // The object's mask only gains categories; it took those of a record
    // read already.
    for (int category = 0; category < 32; ++category)
        if (m_obstacleIgnoreMask & (1u << category))
            object.IgnoreObstacleCategory(category);
    tideai::TargetingComponent& targeting = object.GetTargeting();
    targeting.SetHealth(m_health);
    targeting.SetReaction(m_reaction);
    targeting.SetAttackable(m_attackable);
    targeting.SetAttacking(m_attacking);
    targeting.SetCombatBehaviour(m_combatBehaviour);
    auto* target = dynamic_cast<InteractiveEntity*>(m_target.entity);
    const EntityAI* targetAI = target ? target->GetAI() : nullptr;
    const bool named = targetAI && std::find(saved.begin(), saved.end(), targetAI) != saved.end();
    targeting.SetTarget(named ? targetAI->GetAgentObject() : nullptr);
    object.Write(out);
    object.SetHandler(handler);
    // The record's bit 2 is the enable; the object itself is active only
    // while its unit has a motion controller.
    RefreshActivity();
}

bool EntityAI::ReadRecord(qlr::SerializeInputAdapter& in)
{
    Object& object = *m_agentObject;
    const float pauseBefore = object.GetPauseEnd();
    if (!object.Read(in))
        return false;
    const void* target = object.GetTargeting().GetSavedTarget();
    object.GetTargeting().ClearSavedTarget();
    // A record cut short reads on into what follows its block.
    const bool whole = !in.HasReadError() && in.CheckEnd(in.GetCurrentObject());
    if (!whole || target == static_cast<const void*>(this)) {
        SetPauseEnd(pauseBefore);
        return false;
    }
    const tideai::TargetingComponent& targeting = object.GetTargeting();
    m_stance = object.GetPendingStance();
    if (m_stance >= 0)
        object.AddStance(new EntityAIStance(m_stance), true);
    const tideai::AIBehaviorFace* behaviour = object.GetBehavior();
    m_behaviour = behaviour && behaviour->GetName() ? behaviour->GetName() : "";
    m_objectFlags = object.GetFlags();
    RefreshActivity();
    m_preciseArrival = object.IsPreciseArrival();
    m_obstacleIgnoreMask = object.GetObstacleIgnoreMask();
    SetHealth(targeting.GetHealth());
    m_reaction = targeting.GetReaction();
    m_attackable = targeting.IsAttackable();
    m_attacking = targeting.IsAttacking();
    m_combatBehaviour = targeting.GetCombatBehaviour();
    m_savedTarget = target;
    return true;
}

void EntityAI::ResolveSavedTarget(EntityAI* target)
{
    m_savedTarget = nullptr;
    if (target && target != this && target->GetEntity())
        m_target.entity = target->GetEntity();
}

void EntityAI::WriteHandlerRecord(qlr::SerializeOutputAdapter& out) const
{
    if (SingleObjectHandler* handler = GetObjectHandler())
        handler->Write(out);
}

bool EntityAI::AttachEntity(InteractiveEntity* entity)
{
    if (m_entity || !entity)
        return false;
    m_entity = entity;
    m_agent = std::make_unique<EntityActionAgent>(entity, this);
    GiveActionsAgent();
    JoinWorldAI();
    return true;
}

} // namespace game
