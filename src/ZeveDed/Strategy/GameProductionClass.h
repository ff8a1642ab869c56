// The class object of the scripts' "GameProduction": a side's production is
// handed to the scripts as an instance of it (VHPlayer.GetProduction).
// Binding it replaces the compiled class and links the natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class GameProduction;

class GameProductionClass : public NativeObjectClass<GameProduction, GameProductionClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // A production the scripts make themselves: one over the process's
    // store.
    static void Construct(void* at, const GameProductionClass* cls);

    // False when the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The production as the scripts' object; null for none, or when the
    // class is not bound.
    static GameProduction* Hand(GameProduction* production);
};
