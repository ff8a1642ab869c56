// The weapon record of one Item row, made when the impact manager builds
// its tables: the script class of the row's projectile (by its type), the
// projectile's impact record, the id of the row's Weapon row and the row's
// weapon data (owned).
#pragma once

#include <memory>

#include "ZeveDed/Impacts/WeaponDataInfo.h"

struct CItemTemplate;
class ProjectileImpactInfo;

namespace qlr {
class Class;
class ScriptModule;
} // namespace qlr

class ItemWeaponInfo {
public:
    ItemWeaponInfo() = default;
    // The record of the row: the projectile's class looked up in the module
    // (none without one) and its impact record among those given.
    ItemWeaponInfo(const CItemTemplate& row, const ProjectileImpactInfo* projectile, qlr::ScriptModule* module);
    ItemWeaponInfo(const ItemWeaponInfo&) = delete;
    ItemWeaponInfo& operator=(const ItemWeaponInfo&) = delete;

    // The projectile class's name of a ProjectileType id: 1 the tracer, 2
    // the laser, 3, 4, 5005, 7407 and 7408 the rocket; null for any other.
    static const char* ProjectileClassOf(int typeId);

    const WeaponDataInfo* GetWeaponData() const { return weaponData.get(); }

    qlr::Class* projectileClass = nullptr;
    const ProjectileImpactInfo* projectileInfo = nullptr;
    int weaponId = -1;
    std::unique_ptr<WeaponDataInfo> weaponData;
};
