#include "ZeveDed/AI/AIObjectNatives.h"

#include <utility>

#include "ZeveDed/AI/AIObjectAccess.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"

namespace game {

namespace {

// A method native answered by a function that takes the object first.
template <class R, class... A> struct ObjectThunk {
    static void Call(const qlr::NativeCall& call, qlr::Instance* self, qlr::IVariable** args, qlr::Variable* result)
    {
        auto f = call.Target<R (*)(EntityAI&, A...)>();
        EntityAI& ai = *static_cast<EntityAI*>(self);
        qlr::native::Dispatch<R, A...>(
            [f, &ai](auto&&... a) -> R { return f(ai, std::forward<decltype(a)>(a)...); }, args, result,
            std::index_sequence_for<A...>{});
    }
};

template <class R, class... A> void LinkObject(qlr::ScriptModule* module, const char* name, R (*entry)(EntityAI&, A...))
{
    if (!module->LinkNativeMethod("Object", name, qlr::NativeCall::Make(&ObjectThunk<R, A...>::Call, entry),
                                  qlr::native::SignatureOf<R, A...>()))
        qlr::LogSeamF(3, "Cannot link native Object.%s", name);
}

int GetType(EntityAI& ai)
{
    return ai.GetType();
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

void AIObjectNatives::Link(qlr::ScriptModule* module)
{
    if (!module)
        return;
    LinkObject(module, "GetType", &GetType);
    LinkObject(module, "GetEntity", &GetEntity);
    LinkObject(module, "IsAlive", &IsAlive);
    LinkObject(module, "ClearAllActions", &ClearAllActions);
    LinkObject(module, "HasActions", &HasActions);
    LinkObject(module, "SetStance", &SetStance);
    LinkObject(module, "GetPosition", &GetPosition);
    LinkObject(module, "GetCoherency", &GetCoherency);
    LinkObject(module, "SetCombatBehavior", &SetCombatBehavior);
}

} // namespace game
