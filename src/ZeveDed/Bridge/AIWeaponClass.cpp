#include "ZeveDed/Bridge/AIWeaponClass.h"

#include <new>

#include "script/qlr_scriptmodule.h"

void AIWeaponClass::Construct(void* at, const AIWeaponClass* cls)
{
    auto* weapon = new (at) AIWeapon(nullptr, 0.0f, 0, nullptr);
    weapon->Init(cls);
}

bool AIWeaponClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "AIWeapon"))
        return false;
    return true;
}
