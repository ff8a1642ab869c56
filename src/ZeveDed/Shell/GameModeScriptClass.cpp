#include "ZeveDed/Shell/GameModeScriptClass.h"

#include <new>

#include "ZeveDed/Shell/GameModeScript.h"

GameModeScriptClass::GameModeScriptClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize,
                                         qlr::Class* super)
    : qlr::Class(module, name, nativeSize, super)
{
}

void GameModeScriptClass::Initialize(qlr::Instance* instance, const void*) const
{
    if (!instance)
        return;
    auto* mode = new (static_cast<void*>(instance)) GameModeScript();
    mode->Init(this);
}

qlr::Class* GameModeScriptClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new
        GameModeScriptClass(module, name, static_cast<qlr::uint>(sizeof(GameModeScript)), this);
}

GameModeScriptClass* GameModeScriptClass::MakeRoot(qlr::ScriptModule* module)
{
    return new GameModeScriptClass(module, "GameModeScript", static_cast<qlr::uint>(sizeof(GameModeScript)),
                                   nullptr);
}
