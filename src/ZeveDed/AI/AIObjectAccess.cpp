#include "ZeveDed/AI/AIObjectAccess.h"

#include <algorithm>
#include <cfloat>

#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

void AIObjectAccess::PlanAction(EntityAI& ai, std::unique_ptr<UnitAction> action, bool append, bool replace)
{
    ai.PlanAction(std::move(action), append, replace);
}

qlr::Vector3 AIObjectAccess::GetPosition(const EntityAI& ai)
{
    const InteractiveEntity* entity = ai.GetEntity();
    return entity ? entity->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void AIObjectAccess::SetStance(EntityAI& ai, int stance)
{
    ai.m_stance = stance;
}

void AIObjectAccess::SetCombatBehavior(EntityAI& ai, int behaviour)
{
    ai.m_combatBehaviour = static_cast<std::uint32_t>(behaviour);
}

std::vector<const EntityAI*> AIObjectAccess::BuildObjectList(const EntityAI& ai)
{
    return {&ai};
}

float AIObjectAccess::GetCoherency(const std::vector<const EntityAI*>& objects, const qlr::Vector3& position)
{
    if (objects.empty())
        return FLT_MAX;
    if (objects.size() == 1)
        return 0.0f;
    float largest = 0.0f;
    for (const EntityAI* object : objects)
        if (object)
            largest = std::max(largest, (GetPosition(*object) - position).Length());
    return largest;
}

int AIObjectAccess::GetCommonType(const std::vector<const EntityAI*>& objects)
{
    if (objects.empty() || !objects.front())
        return 0;
    const int type = objects.front()->GetType();
    for (const EntityAI* object : objects)
        if (!object || object->GetType() != type)
            return 0;
    return type;
}

} // namespace game
