// The class object of the scripts' "GameProductionItem": the production's
// items are handed to the scripts as instances of it
// (GameProduction.GetItem). Binding it links the item's natives; the
// scripts make no items themselves.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class GameProductionItem;

class GameProductionItemClass : public NativeObjectClass<GameProductionItem, GameProductionItemClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // An item the scripts make themselves names no Item row.
    static void Construct(void* at, const GameProductionItemClass* cls);

    static bool Bind(qlr::ScriptModule* module);
    static GameProductionItem* Hand(GameProductionItem* item);
};
