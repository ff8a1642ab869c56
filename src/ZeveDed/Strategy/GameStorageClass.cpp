#include "ZeveDed/Strategy/GameStorageClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "script/qlr_scriptmodule.h"

void GameStorageClass::Construct(void* at, const GameStorageClass* cls)
{
    auto* storage = new (at) GameStorage(GameStorage::KindStockpile, nullptr);
    storage->Init(cls);
}

bool GameStorageClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "GameStorage"))
        return false;
    const char* cls = "GameStorage";
    module->LinkMethod(cls, "GetItemCount", &GameStorage::GetItemCount);
    module->LinkMethod(cls, "AddItem", &GameStorage::AddItem);
    module->LinkMethod(cls, "RemoveItem", &GameStorage::RemoveItem);
    module->LinkMethod(cls, "TransferItem", &GameStorage::TransferItemScript);
    module->LinkMethod(cls, "Plunder", &GameStorage::Plunder);
    module->LinkMethod(cls, "GetCardinality", &GameStorage::GetCardinality);
    module->LinkMethod(cls, "CheckItemSpace", &GameStorage::CheckItemSpaceScript);
    return true;
}

GameStorage* GameStorageClass::Hand(GameStorage* storage)
{
    return GiveScriptClass(storage, dynamic_cast<GameStorageClass*>(FindCurrentClass("GameStorage"))) ? storage
                                                                                                         : nullptr;
}
