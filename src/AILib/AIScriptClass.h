// The class object of a native AI script class ("CombatSolverBase",
// "TacticBase", "FightGroup" and the others the AI's script registration
// makes): a script class that derives from it gets a class object of the
// same kind with the same native instance size, so that its instances keep
// room for the native record.
//
// Every such class object is known by its serial while it lives (IsLive):
// a module goes with its classes, so native code that kept the serial of a
// class learns whether the module that held it is still there without
// reading through a pointer that may have gone.
#pragma once

#include "script/qlr_scriptclass.h"

class AIScriptClass : public qlr::Class {
public:
    AIScriptClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super);
    ~AIScriptClass() override;
    AIScriptClass(const AIScriptClass&) = delete;
    AIScriptClass& operator=(const AIScriptClass&) = delete;

    // Null when the allocation fails.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;

    // Whether a class object of this kind with that serial still lives.
    static bool IsLive(unsigned serial);
};
