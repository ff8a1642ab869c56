#include "ZeveDed/Entities/StandIns/AIObjectClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "script/qlr_scriptmodule.h"

namespace game {

AIObjectClass::AIObjectClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
    : qlr::Class(module, name, static_cast<qlr::uint>(sizeof(EntityAI)), super)
{
}

void AIObjectClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (!instance)
        return;
    auto* ai = new (static_cast<void*>(instance)) EntityAI(nullptr, nullptr);
    ai->Init(this);
}

qlr::Class* AIObjectClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new AIObjectClass(module, name, this);
}

bool AIObjectClass::Bind(qlr::ScriptModule* module)
{
    auto make = [](qlr::ScriptModule* m, const char* name, qlr::Class* super) -> qlr::Class* {
        return new AIObjectClass(m, name, super);
    };
    if (!BindNativeClass(module, "Object", make))
        return false;
    module->LinkMethod("Object", "GetRelHealth", &EntityAI::GetHealth);
    module->LinkMethod("Object", "GetPlayer", &EntityAI::GetPlayer);
    return true;
}

EntityAI* AIObjectClass::Hand(EntityAI* ai)
{
    return GiveScriptClass(ai, dynamic_cast<AIObjectClass*>(FindCurrentClass("Object"))) ? ai : nullptr;
}

} // namespace game
