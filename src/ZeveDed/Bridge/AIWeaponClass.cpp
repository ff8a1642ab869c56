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
    module->LinkMethod("AIWeapon", "GetParent", &AIWeapon::GetParent);
    module->LinkMethod("AIWeapon", "GetRemainingMagazineAmmo", &AIWeapon::GetRemainingMagazineAmmo);
    module->LinkMethod("AIWeapon", "GetRemainingBackupAmmo", &AIWeapon::GetRemainingBackupAmmo);
    module->LinkMethod("AIWeapon", "GetMagazineCapacity", &AIWeapon::GetMagazineCapacity);
    module->LinkMethod("AIWeapon", "GetBackupAmmoCapacity", &AIWeapon::GetBackupAmmoCapacity);
    module->LinkMethod("AIWeapon", "GetAmmoType", &AIWeapon::GetAmmoType);
    module->LinkMethod("AIWeapon", "GetCadence", &AIWeapon::GetCadence);
    module->LinkMethod("AIWeapon", "GetType", &AIWeapon::GetType);
    module->LinkMethod("AIWeapon", "GetSpread", &AIWeapon::GetSpread);
    module->LinkMethod("AIWeapon", "GetMinShootRange", &AIWeapon::GetMinShootRange);
    module->LinkMethod("AIWeapon", "GetMaxShootRange", &AIWeapon::GetMaxShootRange);
    module->LinkMethod("AIWeapon", "GetOptimalShootRange", &AIWeapon::GetOptimalShootRange);
    module->LinkMethod("AIWeapon", "EnableAutoFire", &AIWeapon::EnableAutoFire);
    module->LinkMethod("AIWeapon", "EnableFire", &AIWeapon::EnableFire);
    return true;
}
