// The impact record of one Weapon row, made when the impact manager builds
// its tables: the weapon's recoil, its effect rows and bones, and its
// barrels in the order their rows ask for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/qlr_vector.h"

struct CWeaponTemplate;
struct CWeaponBarrelTemplate;
struct CComponentTemplate;

class WeaponImpactInfo {
public:
    // The recoil flags.
    static constexpr std::uint32_t RECOIL_ANGLE = 0x1;
    static constexpr std::uint32_t RECOIL_SLIDE = 0x2;
    static constexpr std::uint32_t RECOIL_THIRD = 0x4;
    static constexpr std::uint32_t RECOIL_ANY = 0x80000000u;

    struct Barrel {
        const CWeaponBarrelTemplate* row = nullptr;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f); // world units
        int boneAnim = -1;
        int boneBarrel = -1;
        int pivot = -1;
    };

    WeaponImpactInfo() = default;
    explicit WeaponImpactInfo(const CWeaponTemplate& row);

    // The global bone index of a bone name; -1 for an empty name or without
    // the animation system.
    static int BoneIndex(const std::string& name);
    // Where a barrel row goes among the barrels already placed: at its
    // Order when that is below their count, else at the end.
    static std::size_t BarrelSlot(int order, std::size_t placed);

    // By barrel index; an index at or beyond the barrels answers the zero
    // vector and -1.
    qlr::Vector3 GetBarrelPosition(std::size_t index) const;
    int GetBarrelBoneAnim(std::size_t index) const;
    int GetBarrelBoneBarrel(std::size_t index) const;
    int GetBarrelPivot(std::size_t index) const;

    const CWeaponTemplate* weaponRow = nullptr;
    const CComponentTemplate* object = nullptr;
    float recoilAngle = 0.0f;
    float recoilSlide = 0.0f; // world units
    int recoilThird = 0;
    std::uint32_t recoilFlags = 0;
    bool burstIsSingle = false;
    bool singleShot = false;
    bool onFrameUpdate = false;
    int burstEffectId = -1;
    int flashId = -1;
    int shellId = -1;
    int bone = -1;
    int parentBone = -1;
    int barrelCount = 0;
    float flashSize = 0.0f;
    float autoFocus = 0.0f;
    std::vector<Barrel> barrels;
    int id = -1;
};
