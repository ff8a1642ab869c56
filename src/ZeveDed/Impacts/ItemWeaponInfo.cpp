#include "ZeveDed/Impacts/ItemWeaponInfo.h"

#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptmodule.h"

const char* ItemWeaponInfo::ProjectileClassOf(int typeId)
{
    switch (typeId) {
    case 1:
        return "ProjectileTracer";
    case 2:
        return "ProjectileLaser";
    case 3:
    case 4:
    case 5005:
    case 7407:
    case 7408:
        return "ProjectileRocket";
    default:
        return nullptr;
    }
}

ItemWeaponInfo::ItemWeaponInfo(const CItemTemplate& item, const ProjectileImpactInfo* projectile,
                               qlr::ScriptModule* module)
{
    const CProjectileTemplate* shot = item.ProjectileRef;
    if (shot && !IsDummyRecord(*shot)) {
        const int typeId = shot->TypeRef ? shot->TypeRef->ID : -1;
        const char* name = ProjectileClassOf(typeId);
        projectileClass = name && module ? module->FindClass(name) : nullptr;
        projectileInfo = projectile;
    }
    weaponId = item.WeaponRef ? item.WeaponRef->ID : -1;
    if (weaponId != -1 && item.WeaponDataRef && !IsDummyRecord(*item.WeaponDataRef))
        weaponData = std::make_unique<WeaponDataInfo>(*item.WeaponDataRef);
}
