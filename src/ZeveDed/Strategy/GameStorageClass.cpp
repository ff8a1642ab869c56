#include "ZeveDed/Strategy/StandIns/GameStorageClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Strategy/StandIns/GameStorage.h"
#include "script/qlr_scriptmodule.h"

void GameStorageClass::Construct(void* at, const GameStorageClass* cls)
{
    auto* storage = new (at) GameStorage(GameStorage::KindStockpile);
    storage->Init(cls);
}

bool GameStorageClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "GameStorage"))
        return false;
    const char* cls = "GameStorage";
    module->LinkMethod(cls, "GetItemCount", &GameStorage::GetItemCountScript);
    module->LinkMethod(cls, "AddItem", &GameStorage::AddItemScript);
    module->LinkMethod(cls, "RemoveItem", &GameStorage::RemoveItemScript);
    return true;
}

GameStorage* GameStorageClass::Hand(GameStorage* storage)
{
    return GiveScriptClass(storage, dynamic_cast<GameStorageClass*>(FindCurrentClass("GameStorage"))) ? storage
                                                                                                         : nullptr;
}
