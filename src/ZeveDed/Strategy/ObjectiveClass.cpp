#include "ZeveDed/Strategy/ObjectiveClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Strategy/Objective.h"
#include "script/qlr_scriptmodule.h"

ObjectiveClass::ObjectiveClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
    : qlr::Class(module, name, static_cast<qlr::uint>(sizeof(Objective)), super)
{
}

void ObjectiveClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (instance)
        new (static_cast<void*>(instance)) Objective(this);
}

qlr::Class* ObjectiveClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new ObjectiveClass(module, name, this);
}

bool ObjectiveClass::Bind(qlr::ScriptModule* module)
{
    auto make = [](qlr::ScriptModule* m, const char* name, qlr::Class* super) -> qlr::Class* {
        return new ObjectiveClass(m, name, super);
    };
    if (!BindNativeClass(module, "Objective", make))
        return false;
    const char* cls = "Objective";
    module->LinkMethod(cls, "SetStatus", &Objective::SetStatus);
    module->LinkMethod(cls, "SetStatusRecursive", &Objective::SetStatusRecursive);
    module->LinkMethod(cls, "GetStatus", &Objective::GetStatus);
    module->LinkMethod(cls, "SetDescription", &Objective::SetDescription);
    module->LinkMethod(cls, "IsOptional", &Objective::IsOptional);
    module->LinkMethod(cls, "AddSubObjective", &Objective::AddSubObjective);
    module->LinkMethod(cls, "SubObjectivesCompleted", &Objective::SubObjectivesCompleted);
    module->LinkMethod(cls, "GetParent", &Objective::GetParent);
    module->LinkMethod(cls, "GetTitle", &Objective::GetTitle);
    module->LinkMethod(cls, "SetTitle", &Objective::SetTitle);
    return true;
}

const qlr::Class* ObjectiveClass::Find(const qlr::ScriptModule* module)
{
    qlr::Class* found = module ? const_cast<qlr::ScriptModule*>(module)->FindClass("Objective") : nullptr;
    return dynamic_cast<ObjectiveClass*>(found);
}
