// The class object of the scripts' "VHTeleControl": its instances are plain
// script objects without native data, which the scripts' tele-control
// classes extend. Binding it replaces the compiled class and links the
// tele-control's natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class VHTeleControl;

class VHTeleControlClass : public NativeObjectClass<VHTeleControl, VHTeleControlClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    static void Construct(void* at, const VHTeleControlClass* cls);

    // Binds the module's "VHTeleControl" and links the natives; false when
    // the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
};
