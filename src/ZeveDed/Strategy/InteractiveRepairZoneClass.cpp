#include "ZeveDed/Strategy/InteractiveRepairZoneClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "script/qlr_scriptmodule.h"

void InteractiveRepairZoneClass::Construct(void* at, const InteractiveRepairZoneClass* cls)
{
    auto* zone = new (at) InteractiveRepairZone(nullptr, nullptr);
    zone->Init(cls);
}

bool InteractiveRepairZoneClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "InteractiveRepairZone"))
        return false;
    const char* cls = "InteractiveRepairZone";
    module->LinkMethod(cls, "GetHealth", &InteractiveRepairZone::GetHealth);
    module->LinkMethod(cls, "SetHealth", &InteractiveRepairZone::SetHealth);
    module->LinkMethod(cls, "IsDestroyed", &InteractiveRepairZone::IsDestroyed);
    module->LinkMethod(cls, "EnableRepairs", &InteractiveRepairZone::EnableRepairs);
    module->LinkMethod(cls, "IsRepairEnabled", &InteractiveRepairZone::IsRepairEnabled);
    module->LinkMethod(cls, "SetDefaultPriority", &InteractiveRepairZone::SetDefaultPriority);
    module->LinkMethod(cls, "SetPriority", &InteractiveRepairZone::SetPriorityScript);
    module->LinkMethod(cls, "GetHitZoneCount", &InteractiveRepairZone::GetHitZoneCount);
    module->LinkMethod(cls, "GetHitZoneComponent", &InteractiveRepairZone::GetHitZoneComponent);
    module->LinkMethod(cls, "GetHitZoneHealth", &InteractiveRepairZone::GetHitZoneHealth);
    module->LinkMethod(cls, "GetNativeHitZone", &InteractiveRepairZone::GetNativeHitZone);
    module->LinkMethod(cls, "GetHitZoneOrigin", &InteractiveRepairZone::GetHitZoneOrigin);
    module->LinkMethod(cls, "GetCenter", &InteractiveRepairZone::GetCenter);
    return true;
}

InteractiveRepairZone* InteractiveRepairZoneClass::Hand(InteractiveRepairZone* zone)
{
    return GiveScriptClass(zone, dynamic_cast<InteractiveRepairZoneClass*>(FindCurrentClass("InteractiveRepairZone")))
               ? zone
               : nullptr;
}
