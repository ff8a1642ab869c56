#include "ZeveDed/Impacts/WeaponImpactInfo.h"

#include <string>

#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animationsystem.h"

namespace {

constexpr float kWeaponUnitsPerMetre = 32.0f;

} // namespace

int WeaponImpactInfo::BoneIndex(const std::string& name)
{
    if (name.empty() || !qlr::g_pAnimationSystem)
        return -1;
    return static_cast<int>(qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(name.c_str())));
}

std::size_t WeaponImpactInfo::BarrelSlot(int order, std::size_t placed)
{
    // A negative Order names no place: the barrel goes to the end.
    return order >= 0 && static_cast<std::size_t>(order) < placed ? static_cast<std::size_t>(order) : placed;
}

WeaponImpactInfo::WeaponImpactInfo(const CWeaponTemplate& row)
{
    if (const CWeaponAnimationTemplate* animation = row.AnimationRef;
        animation && !IsDummyRecord(*animation)) {
        recoilAngle = animation->Angle;
        recoilSlide = animation->Slide * kWeaponUnitsPerMetre;
        recoilThird = 0;
        std::uint32_t flags = 0;
        if (recoilAngle > 0.0f)
            flags |= RECOIL_ANGLE;
        if (recoilSlide > 0.0f)
            flags |= RECOIL_SLIDE;
        if (recoilThird != 0)
            flags |= RECOIL_THIRD;
        if (flags & (RECOIL_ANGLE | RECOIL_SLIDE))
            flags |= RECOIL_ANY;
        recoilFlags = flags;
    }
    weaponRow = &row;
    burstIsSingle = row.BurstIsSingle;
    singleShot = row.SingleShot;
    onFrameUpdate = row.OnFrameUpdate;
    object = row.ObjectRef;
    burstEffectId = row.BurstEffectRef ? row.BurstEffectRef->ID : -1;
    flashId = row.FlashRef ? row.FlashRef->ID : -1;
    shellId = row.DroppedShellRef ? row.DroppedShellRef->ID : -1;
    autoFocus = row.AutoFocus;
    flashSize = row.FlashSize;
    id = row.ID;
    parentBone = BoneIndex(row.ParentBone);
    for (const CWeaponBarrelTemplate* barrelRow : row.WeaponBarrelByWeapon) {
        if (!barrelRow)
            continue;
        Barrel barrel;
        barrel.row = barrelRow;
        barrel.position = qlr::Vector3(barrelRow->X * kWeaponUnitsPerMetre, barrelRow->Y * kWeaponUnitsPerMetre,
                                       barrelRow->Z * kWeaponUnitsPerMetre);
        barrel.boneAnim = BoneIndex(barrelRow->BoneAnim);
        barrel.boneBarrel = BoneIndex(barrelRow->BoneBarrel);
        barrel.pivot = barrelRow->Pivot;
        const std::size_t slot = BarrelSlot(barrelRow->Order, barrels.size());
        barrels.insert(barrels.begin() + static_cast<std::ptrdiff_t>(slot), barrel);
    }
    bone = BoneIndex(row.Bone);
    barrelCount = static_cast<int>(barrels.size());
}

qlr::Vector3 WeaponImpactInfo::GetBarrelPosition(std::size_t index) const
{
    return index < barrels.size() ? barrels[index].position : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

int WeaponImpactInfo::GetBarrelBoneAnim(std::size_t index) const
{
    return index < barrels.size() ? barrels[index].boneAnim : -1;
}

int WeaponImpactInfo::GetBarrelBoneBarrel(std::size_t index) const
{
    return index < barrels.size() ? barrels[index].boneBarrel : -1;
}

int WeaponImpactInfo::GetBarrelPivot(std::size_t index) const
{
    return index < barrels.size() ? barrels[index].pivot : -1;
}
