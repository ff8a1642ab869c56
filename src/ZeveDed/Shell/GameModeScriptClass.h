// The class object of the game mode's script class "GameModeScript" and of
// every script class derived from it, at any depth: each builds the game
// mode's native part and has its native size.
#pragma once

#include "script/qlr_scriptclass.h"

class GameModeScriptClass : public qlr::Class {
public:
    GameModeScriptClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super);

    // Builds a game mode in the instance memory; data is not used.
    void Initialize(qlr::Instance* instance, const void* data) const override;
    // A class of the same kind with the game mode's native size and this
    // class as parent, from the engine's allocator.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;

    // The class object of "GameModeScript" itself, without parent.
    static GameModeScriptClass* MakeRoot(qlr::ScriptModule* module);
};
