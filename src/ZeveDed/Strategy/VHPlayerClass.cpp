#include "ZeveDed/Strategy/VHPlayerClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_entity.h"

void VHPlayerClass::Construct(void* at, const VHPlayerClass* cls)
{
    new (at) VHPlayer(0, "", cls);
}

bool VHPlayerClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "VHPlayer"))
        return false;
    const char* cls = "VHPlayer";
    module->LinkMethod(cls, "GetID", &VHPlayer::GetScriptID);
    module->LinkMethod(cls, "GetName", &VHPlayer::GetNameText);
    module->LinkMethod(cls, "GetActor", &VHPlayer::GetActor);
    module->LinkMethod(cls, "GetCurrentUnit", &VHPlayer::GetCurrentUnit);
    module->LinkMethod(cls, "GetCarrier", &VHPlayer::GetCarrier);
    module->LinkMethod(cls, "SetSkill", &VHPlayer::SetSkill);
    module->LinkMethod(cls, "GetSkill", &VHPlayer::GetSkill);
    module->LinkMethod(cls, "SetBehavior", &VHPlayer::SetBehavior);
    module->LinkMethod(cls, "GetBehavior", &VHPlayer::GetBehavior);
    module->LinkMethod(cls, "SetUnitSkillScale", &VHPlayer::SetUnitSkillScale);
    module->LinkMethod(cls, "EnableCarrierManual", &VHPlayer::EnableCarrierManual);
    module->LinkMethod(cls, "EnableCarrierRoaming", &VHPlayer::EnableCarrierRoaming);
    module->LinkMethod(cls, "EnableCarrierMaintenance", &VHPlayer::EnableCarrierMaintenance);
    module->LinkMethod(cls, "EnableCarrierUnits", &VHPlayer::EnableCarrierUnits);
    module->LinkMethod(cls, "IsMaintenanceEnabled", &VHPlayer::IsMaintenanceEnabled);
    module->LinkMethod(cls, "EnableRepairs", &VHPlayer::EnableRepairs);
    module->LinkMethod(cls, "IsRepairEnabled", &VHPlayer::IsRepairEnabled);
    module->LinkMethod(cls, "EnableIslandUnitControl", &VHPlayer::EnableIslandUnitControl);
    module->LinkMethod(cls, "CanControlIslandUnits", &VHPlayer::CanControlIslandUnits);
    module->LinkMethod(cls, "GetUpgradeFlags", &VHPlayer::GetUpgradeFlags);
    module->LinkMethod(cls, "SetUpgradeFlags", &VHPlayer::SetUpgradeFlags);
    module->LinkMethod(cls, "ClearUpgradeFlags", &VHPlayer::ClearUpgradeFlags);
    module->LinkMethod(cls, "SetColors", &VHPlayer::SetColors);
    module->LinkMethod(cls, "GetUnitCountMax", &VHPlayer::GetUnitCountMax);
    module->LinkMethod(cls, "GetUnitCountCurrent", &VHPlayer::GetUnitCountCurrent);
    module->LinkMethod(cls, "AddUnit", &VHPlayer::AddUnit);
    module->LinkMethod(cls, "HasWingmans", &VHPlayer::HasWingmans);
    module->LinkMethod(cls, "SpawnBarque", &VHPlayer::SpawnBarque);
    module->LinkMethod(cls, "EstimateBarqueArrivalTime", &VHPlayer::EstimateBarqueArrivalTime);
    module->LinkMethod(cls, "SetStrategySpeedMultiplier", &VHPlayer::SetStrategySpeedMultiplier);
    module->LinkMethod(cls, "LoadAllCargo", &VHPlayer::LoadAllCargoByScript);
    module->LinkMethod(cls, "GetStockpile", &VHPlayer::GetStockpileObject);
    module->LinkMethod(cls, "SetStockpile", &VHPlayer::SelectStockpileObject);
    module->LinkMethod(cls, "GetDistanceToStockPile", &VHPlayer::GetDistanceToStockPile);
    module->LinkMethod(cls, "GetCurrentIsland", &VHPlayer::GetCurrentIslandObject);
    module->LinkMethod(cls, "IsCarrierAtCurrentIsland", &VHPlayer::IsCarrierAtCurrentIsland);
    module->LinkMethod(cls, "AnyIslandChangingType", &VHPlayer::AnyIslandChangingTypeOfGame);
    module->LinkMethod(cls, "GetCarrierBasic", &VHPlayer::GetCarrierBasicObject);
    module->LinkMethod(cls, "GetAssembly", &VHPlayer::GetAssemblyObject);
    module->LinkMethod(cls, "GetAssemblyIndex", &VHPlayer::GetAssemblyIndex);
    module->LinkMethod(cls, "GetAssemblies", &VHPlayer::GetAssemblies);
    module->LinkMethod(cls, "SetNextWaypoint", &VHPlayer::SetNextWaypoint);
    module->LinkMethod(cls, "OverrideAssembly", &VHPlayer::OverrideAssembly);
    module->LinkMethod(cls, "GetCarrierStorage", &VHPlayer::GetCarrierStorageObject);
    module->LinkMethod(cls, "GetStockpileStorage", &VHPlayer::GetStockpileStorageObject);
    module->LinkMethod(cls, "GetBarqueStorage", &VHPlayer::GetBarqueStorageObject);
    module->LinkMethod(cls, "GetProduction", &VHPlayer::GetProductionObject);
    module->LinkMethod(cls, "StockToCarrier", &VHPlayer::StockToCarrier);
    module->LinkMethod(cls, "CreateStrategicAI", &VHPlayer::CreateStrategicAIByScript);
    module->LinkMethod(cls, "SpawnCarrier", &VHPlayer::SpawnCarrier);
    module->LinkMethod(cls, "RemoveCarrier", &VHPlayer::RemoveCarrier);
    module->LinkMethod(cls, "CenterToCarrier", &VHPlayer::CenterToCarrier);
    module->LinkMethod(cls, "ClearWaypoint", &VHPlayer::ClearWaypoint);
    module->LinkMethod(cls, "GetNextWaypoint", &VHPlayer::GetNextWaypoint);
    module->LinkMethod(cls, "SetTargetWaypoint", &VHPlayer::SetTargetWaypoint);
    module->LinkMethod(cls, "ClearTarget", &VHPlayer::ClearTarget);
    module->LinkMethod(cls, "GetAI", &VHPlayer::GetAIObject);
    return true;
}

const qlr::Class* VHPlayerClass::Find(const qlr::ScriptModule* module)
{
    qlr::Class* found = module ? const_cast<qlr::ScriptModule*>(module)->FindClass("VHPlayer") : nullptr;
    return dynamic_cast<VHPlayerClass*>(found);
}
