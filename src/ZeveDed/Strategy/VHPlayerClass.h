// The class object of the scripts' "VHPlayer": the session's players are
// instances of it, so that the scripts hold and call the players
// themselves. Binding it replaces the compiled class and links the
// player's natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class VHPlayer;

class VHPlayerClass : public NativeObjectClass<VHPlayer, VHPlayerClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // A player the scripts make themselves: identifier 0, no name.
    static void Construct(void* at, const VHPlayerClass* cls);

    // Binds the module's "VHPlayer" and links the natives; false when the
    // scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The module's bound "VHPlayer", or null (not bound, or no module):
    // players made without it are not script instances.
    static const qlr::Class* Find(const qlr::ScriptModule* module);
};
