#include "ZeveDed/Entities/Records/EntityBasicClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "script/qlr_scriptmodule.h"

namespace game {

void EntityBasicClass::Construct(void* at, const EntityBasicClass* cls)
{
    auto* record = new (at) EntityBasic(EntityBasic::FreeStanding{});
    record->Init(cls);
}

bool EntityBasicClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "EntityBasic"))
        return false;
    const char* cls = "EntityBasic";
    module->LinkMethod(cls, "GetHealth", &EntityBasic::GetHealth);
    module->LinkMethod(cls, "GetEntity", &EntityBasic::GetEntity);
    module->LinkMethod(cls, "IsDeployable", &EntityBasic::IsDeployable);
    module->LinkMethod(cls, "RequestDeploy", &EntityBasic::RequestDeploy);
    module->LinkMethod(cls, "IsDummy", &EntityBasic::IsDummy);
    module->LinkMethod(cls, "IsDestroyed", &EntityBasic::IsDestroyed);
    module->LinkMethod(cls, "IsActive", &EntityBasic::IsActive);
    module->LinkMethod(cls, "IsFullyDeployed", &EntityBasic::IsFullyDeployed);
    module->LinkMethod(cls, "SetHealth", &EntityBasic::SetHealth);
    module->LinkMethod(cls, "GetFuel", &EntityBasic::GetFuelAmount);
    module->LinkMethod(cls, "GetSlot", &EntityBasic::GetSlotScript);
    module->LinkMethod(cls, "IsRizir", &EntityBasic::IsRizir);
    module->LinkMethod(cls, "IsRoridu", &EntityBasic::IsRoridu);
    module->LinkMethod(cls, "IsTurret", &EntityBasic::IsTurret);
    module->LinkMethod(cls, "GetCenter", &EntityBasic::GetCenterScript);
    module->LinkMethod(cls, "GetPlayer", &EntityBasic::GetPlayerScript);
    module->LinkMethod(cls, "GetEquipment", &EntityBasic::GetEquipmentScript);
    module->LinkMethod(cls, "GetEquipmentCount", &EntityBasic::GetEquipmentCountScript);
    module->LinkMethod(cls, "ClearAllEquipmentGeneric", &EntityBasic::ClearAllEquipmentGeneric);
    module->LinkMethod(cls, "InstantDeploy", &EntityBasic::InstantDeploy);
    module->LinkMethod(cls, "Stop", &EntityBasic::Stop);
    module->LinkMethod(cls, "IsCruising", &EntityBasic::IsCruising);
    module->LinkMethod(cls, "InstantDock", &EntityBasic::InstantDock);
    module->LinkMethod(cls, "Destroy", &EntityBasic::Destroy);
    module->LinkMethod(cls, "CalculateTravelDistance", &EntityBasic::CalculateTravelDistance);
    module->LinkMethod(cls, "IsDocked", &EntityBasic::IsDocked);
    module->LinkMethod(cls, "SetEquipment", &EntityBasic::SetEquipment);
    module->LinkMethod(cls, "SetEquipmentForce", &EntityBasic::SetEquipmentForce);
    module->LinkMethod(cls, "SafeSetEquipment", &EntityBasic::SafeSetEquipment);
    module->LinkMethod(cls, "SafeClearEquipment", &EntityBasic::SafeClearEquipment);
    module->LinkMethod(cls, "SafeCommitEquipment", &EntityBasic::SafeCommitEquipment);
    module->LinkMethod(cls, "ClearAllEquipment", &EntityBasic::ClearAllEquipment);
    module->LinkMethod(cls, "GetEquipCombatStats", &EntityBasic::GetEquipCombatStats);
    return true;
}

EntityBasic* EntityBasicClass::Hand(EntityBasic* record)
{
    return GiveScriptClass(record, dynamic_cast<EntityBasicClass*>(FindCurrentClass("EntityBasic"))) ? record : nullptr;
}

} // namespace game
