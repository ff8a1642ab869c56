#include "ZeveDed/Strategy/ObjectiveClass.h"

#include <new>

#include "ZeveDed/Strategy/Objective.h"
#include "script/qlr_scriptmodule.h"

void ObjectiveClass::Construct(void* at, const ObjectiveClass* cls)
{
    new (at) Objective(cls);
}

bool ObjectiveClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "Objective"))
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
