// The class object of the scripts' "Objective": the game's objectives are
// instances of it, so that the scripts hold and drive the objectives
// themselves. Binding it replaces the compiled class and links the
// objective's natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class Objective;

class ObjectiveClass : public NativeObjectClass<Objective, ObjectiveClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // An objective the scripts make themselves: the default state.
    static void Construct(void* at, const ObjectiveClass* cls);

    // Binds the module's "Objective" and links the natives; false when the
    // scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The module's bound "Objective", or null (not bound, or no module):
    // objectives made without it are not script instances.
    static const qlr::Class* Find(const qlr::ScriptModule* module);
};
