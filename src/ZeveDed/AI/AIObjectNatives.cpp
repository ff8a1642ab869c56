#include "ZeveDed/AI/AIObjectNatives.h"

#include "AILib/Object.h"

#include "ZeveDed/AI/AIObjectAccess.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

namespace {

int GetType(EntityAI& ai)
{
    return ai.GetType();
}

// The AI library's objects share the class: these reach the game AI
// object through Self as the others do, never by taking the instance for
// one.
float GetRelHealth(EntityAI& ai)
{
    return ai.GetHealth();
}

qlr::Instance* GetPlayer(EntityAI& ai)
{
    return ai.GetPlayer();
}

qlr::Instance* GetEntity(EntityAI& ai)
{
    return ai.GetEntity();
}

bool IsAlive(EntityAI& ai)
{
    return ai.IsAlive();
}

void ClearAllActions(EntityAI& ai)
{
    ai.ClearAllActions();
}

bool HasActions(EntityAI& ai)
{
    return ai.HasActions();
}

void SetStance(EntityAI& ai, int stance)
{
    AIObjectAccess::SetStance(ai, stance);
}

qlr::Vector3 GetPosition(EntityAI& ai)
{
    return AIObjectAccess::GetPosition(ai);
}

float GetCoherency(EntityAI& ai)
{
    return AIObjectAccess::GetCoherency(AIObjectAccess::BuildObjectList(ai), AIObjectAccess::GetPosition(ai));
}

void SetCombatBehavior(EntityAI& ai, int behaviour)
{
    AIObjectAccess::SetCombatBehavior(ai, behaviour);
}

} // namespace

EntityAI* AIObjectNatives::Self(qlr::Instance* self)
{
    if (auto* own = dynamic_cast<EntityAI*>(self))
        return own;
    // The AI library's own objects share the scripts' "Object" class: the
    // one that stands for a unit leads to the unit's game AI object, while
    // that object still has it as its own.
    auto* object = dynamic_cast<Object*>(self);
    auto* unit = object ? dynamic_cast<InteractiveEntity*>(object->GetEntityInstance()) : nullptr;
    EntityAI* ai = unit ? unit->GetAI() : nullptr;
    return ai && ai->GetAgentObject() == object ? ai : nullptr;
}

void AIObjectNatives::Link(qlr::ScriptModule* module)
{
    if (!module)
        return;
    LinkMethod(module, "GetRelHealth", &GetRelHealth);
    LinkMethod(module, "GetPlayer", &GetPlayer);
    LinkMethod(module, "GetType", &GetType);
    LinkMethod(module, "GetEntity", &GetEntity);
    LinkMethod(module, "IsAlive", &IsAlive);
    LinkMethod(module, "ClearAllActions", &ClearAllActions);
    LinkMethod(module, "HasActions", &HasActions);
    LinkMethod(module, "SetStance", &SetStance);
    LinkMethod(module, "GetPosition", &GetPosition);
    LinkMethod(module, "GetCoherency", &GetCoherency);
    LinkMethod(module, "SetCombatBehavior", &SetCombatBehavior);
}

} // namespace game
