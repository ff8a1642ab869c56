// The class object of the scripts' "UnitRandomizerInstance": a force
// description the island defence fills. Binding it replaces the compiled
// class and links its natives (Spawn, GetRemainingForce).
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

namespace game {

class UnitRandomizerInstance;

class UnitRandomizerInstanceClass
    : public NativeObjectClass<UnitRandomizerInstance, UnitRandomizerInstanceClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // A force the scripts make themselves: no spawn group, no force.
    static void Construct(void* at, const UnitRandomizerInstanceClass* cls);

    // Binds the module's "UnitRandomizerInstance" and links the natives;
    // false when the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
};

} // namespace game
