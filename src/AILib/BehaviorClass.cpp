#include "AILib/BehaviorClass.h"

#include <new>

#include "AILib/Behavior.h"

BehaviorClass::BehaviorClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
    : AIScriptClass(module, name, static_cast<qlr::uint>(sizeof(Behavior)), super)
{
}

void BehaviorClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (!instance)
        return;
    Behavior* behavior = new (static_cast<void*>(instance)) Behavior();
    behavior->Init(this);
}

qlr::Class* BehaviorClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new BehaviorClass(module, name, this);
}
