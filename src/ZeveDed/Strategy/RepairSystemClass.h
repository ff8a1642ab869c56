// The class object of the scripts' "RepairSystem": a carrier's repair
// system is handed to the scripts as an instance of it. Binding it replaces
// the compiled class and links the natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class RepairSystem;

class RepairSystemClass : public NativeObjectClass<RepairSystem, RepairSystemClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // A repair system the scripts make themselves: one without a carrier,
    // which repairs nothing.
    static void Construct(void* at, const RepairSystemClass* cls);
    // False when the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The system as the scripts' object (null when the class is not bound).
    static RepairSystem* Hand(RepairSystem* system);
};
