#include "ZeveDed/Strategy/GameProductionItemClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Strategy/GameProductionItem.h"
#include "script/qlr_scriptmodule.h"

void GameProductionItemClass::Construct(void* at, const GameProductionItemClass* cls)
{
    auto* item = new (at) GameProductionItem(nullptr, nullptr);
    item->Init(cls);
}

bool GameProductionItemClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "GameProductionItem"))
        return false;
    const char* cls = "GameProductionItem";
    module->LinkMethod(cls, "GetProductionTimeOriginal", &GameProductionItem::GetProductionTimeOriginal);
    module->LinkMethod(cls, "GetProductionValue", &GameProductionItem::GetProductionValue);
    module->LinkMethod(cls, "GetName", &GameProductionItem::GetName);
    module->LinkMethod(cls, "GetWeight", &GameProductionItem::GetWeight);
    module->LinkMethod(cls, "GetMaxCarrier", &GameProductionItem::GetMaxCarrier);
    module->LinkMethod(cls, "GetMaxBarque", &GameProductionItem::GetMaxBarque);
    module->LinkMethod(cls, "GetMaxStockpile", &GameProductionItem::GetMaxStockpile);
    module->LinkMethod(cls, "GetAttackAA", &GameProductionItem::GetAttackAA);
    module->LinkMethod(cls, "GetAttackAT", &GameProductionItem::GetAttackAT);
    module->LinkMethod(cls, "GetAttackAL", &GameProductionItem::GetAttackAL);
    module->LinkMethod(cls, "GetDefense", &GameProductionItem::GetDefense);
    module->LinkMethod(cls, "GetSupport", &GameProductionItem::GetSupport);
    module->LinkMethod(cls, "GetTechLevel", &GameProductionItem::GetTechLevel);
    return true;
}

GameProductionItem* GameProductionItemClass::Hand(GameProductionItem* item)
{
    return GiveScriptClass(item, dynamic_cast<GameProductionItemClass*>(FindCurrentClass("GameProductionItem")))
               ? item
               : nullptr;
}
