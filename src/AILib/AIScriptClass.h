// The class object of a native AI script class ("CombatSolverBase",
// "TacticBase", "FightGroup" and the others the AI's script registration
// makes): a script class that derives from it gets a class object of the
// same kind with the same native instance size, so that its instances keep
// room for the native record.
#pragma once

#include "script/qlr_scriptclass.h"

class AIScriptClass : public qlr::Class {
public:
    AIScriptClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super)
        : qlr::Class(module, name, nativeSize, super)
    {
    }

    // Null when the allocation fails.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;
};
