#include "ZeveDed/Strategy/GameProductionClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "datalib/DataTemplateStore.h"
#include "script/qlr_scriptmodule.h"

void GameProductionClass::Construct(void* at, const GameProductionClass* cls)
{
    auto* production = new (at) GameProduction(DataTemplateStore::GetInstance());
    production->Init(cls);
}

bool GameProductionClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "GameProduction"))
        return false;
    const char* cls = "GameProduction";
    module->LinkMethod(cls, "EnableAll", &GameProduction::EnableAll);
    module->LinkMethod(cls, "Enable", &GameProduction::Enable);
    module->LinkMethod(cls, "Disable", &GameProduction::Disable);
    module->LinkMethod(cls, "EnableWork", &GameProduction::EnableWork);
    module->LinkMethod(cls, "EnableSupplies", &GameProduction::EnableSupplies);
    module->LinkMethod(cls, "IsWorking", &GameProduction::IsWorking);
    module->LinkMethod(cls, "IsSuppliesEnabled", &GameProduction::IsSuppliesEnabled);
    module->LinkMethod(cls, "IsEnabled", &GameProduction::IsEnabled);
    module->LinkMethod(cls, "Start", &GameProduction::Start);
    module->LinkMethod(cls, "Cancel", &GameProduction::Cancel);
    module->LinkMethod(cls, "IncreaseResources", &GameProduction::IncreaseResources);
    module->LinkMethod(cls, "DecreaseResources", &GameProduction::DecreaseResources);
    module->LinkMethod(cls, "SetResourcesLimit", &GameProduction::SetResourcesLimit);
    module->LinkMethod(cls, "GetResourcesLimit", &GameProduction::GetResourcesLimit);
    module->LinkMethod(cls, "SetProductionScale", &GameProduction::SetProductionScale);
    module->LinkMethod(cls, "SetStockpileScale", &GameProduction::SetStockpileScale);
    module->LinkMethod(cls, "SetMiningScale", &GameProduction::SetMiningScale);
    module->LinkMethod(cls, "GetResources", &GameProduction::GetResources);
    module->LinkMethod(cls, "CurrentProductionCount", &GameProduction::CurrentProductionCount);
    module->LinkMethod(cls, "GetItem", &GameProduction::GetItemObject);
    module->LinkMethod(cls, "GetProduction", &GameProduction::GetProduction);
    module->LinkMethod(cls, "GetIncomeTotal", &GameProduction::GetIncomeTotal);
    module->LinkMethod(cls, "GetIncomeConnected", &GameProduction::GetIncomeConnected);
    return true;
}

GameProduction* GameProductionClass::Hand(GameProduction* production)
{
    return GiveScriptClass(production, dynamic_cast<GameProductionClass*>(FindCurrentClass("GameProduction")))
               ? production
               : nullptr;
}
