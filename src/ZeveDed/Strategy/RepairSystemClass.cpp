#include "ZeveDed/Strategy/RepairSystemClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Strategy/RepairSystem.h"
#include "script/qlr_scriptmodule.h"

void RepairSystemClass::Construct(void* at, const RepairSystemClass* cls)
{
    auto* system = new (at) RepairSystem(nullptr);
    system->Init(cls);
}

bool RepairSystemClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "RepairSystem"))
        return false;
    const char* cls = "RepairSystem";
    module->LinkMethod(cls, "EnableRepairs", &RepairSystem::EnableRepairs);
    module->LinkMethod(cls, "IsRepairEnabled", &RepairSystem::IsRepairEnabled);
    return true;
}

RepairSystem* RepairSystemClass::Hand(RepairSystem* system)
{
    return GiveScriptClass(system, dynamic_cast<RepairSystemClass*>(FindCurrentClass("RepairSystem"))) ? system
                                                                                                          : nullptr;
}
