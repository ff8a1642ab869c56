// The class object of the scripts' "InteractiveRepairZone": the carrier's
// repair zones are handed to the scripts as instances of it. Binding it
// replaces the compiled class and links the natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class InteractiveRepairZone;

class InteractiveRepairZoneClass : public NativeObjectClass<InteractiveRepairZone, InteractiveRepairZoneClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // A zone the scripts make themselves: one of no repair system and no
    // row, at full health.
    static void Construct(void* at, const InteractiveRepairZoneClass* cls);
    // False when the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The zone as the scripts' object (null when the class is not bound).
    static InteractiveRepairZone* Hand(InteractiveRepairZone* zone);
};
