// The class object of the scripts' "Objective": the game's objectives are
// instances of it, so that the scripts hold and drive the objectives
// themselves. Binding it replaces the compiled class and links the
// objective's natives.
#pragma once

#include "script/qlr_scriptclass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class ObjectiveClass : public qlr::Class {
public:
    ObjectiveClass(qlr::ScriptModule* module, const char* name, qlr::Class* super);
    // An objective the scripts make themselves: the default state.
    void Initialize(qlr::Instance* instance, const void* data) const override;
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;

    // Binds the module's "Objective" and links the natives; false when the
    // scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The module's bound "Objective", or null (not bound, or no module):
    // objectives made without it are not script instances.
    static const qlr::Class* Find(const qlr::ScriptModule* module);
};
