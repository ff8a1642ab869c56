// A weapon's save record written from the values a test gives: the item
// record of a weapon, then the weapon's fields in their order. Loading it
// is how a test puts a weapon into a state its firing cycle would reach.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/Items/Weapon.h"
#include "core/qlr_serialize.h"
#include "support/memory_save.h"

namespace item_test {

struct WeaponRecord {
    std::uint32_t state = game::Weapon::WEAPON_ACTIVE;
    int ammo = 10;
    int ammoCapacity = 40;
    std::uint32_t barrelIndex = 0;
    float range = 6400.0f;
    float heat = 0.0f;
    float overheatTimer = 0.0f;
    float rearmProgress = 0.0f;
    float burstStopPending = 0.0f;
    float onTargetSince = -1.0f;
    qlr::Vector3 muzzle = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 boreSight = qlr::Vector3(1000.0f, 0.0f, 0.0f);
    qlr::Vector3 aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 forcedAimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 targetPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float angles[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Written as the count; the blocks written are as many as given.
    std::uint8_t barrelCount = 2;
    std::vector<float> recoils = {0.0f, 0.5f};

    void Write(qlr::SerializeOutputAdapter& out, game::Weapon& weapon) const
    {
        weapon.game::Item::Serialize(out);
        out.WriteUInt32(state);
        out.WriteUInt32(static_cast<std::uint32_t>(ammo));
        out.WriteUInt32(static_cast<std::uint32_t>(ammoCapacity));
        out.WriteUInt32(barrelIndex);
        for (float v : {range, heat, overheatTimer, rearmProgress, burstStopPending, onTargetSince})
            out.WriteFloat(v);
        for (const qlr::Vector3* v : {&muzzle, &boreSight, &aimPoint, &forcedAimPoint, &targetPoint})
            out.WriteVector3(*v);
        for (float v : angles)
            out.WriteFloat(v);
        out.WriteUInt8(barrelCount);
        for (float recoil : recoils) {
            out.WriteFloat(recoil);
            out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
        }
    }
    // The record's bytes with the weapon's own item record in front.
    std::vector<unsigned char> Bytes(game::Weapon& weapon) const
    {
        MemorySave save;
        save.Save([&](qlr::SerializeOutputAdapter& out) { Write(out, weapon); });
        return save.Bytes();
    }
    // Loads the record into the weapon; false when it was refused.
    bool LoadInto(game::Weapon& weapon) const { return Read(weapon, Bytes(weapon)); }

    static bool Read(game::Weapon& weapon, const std::vector<unsigned char>& bytes)
    {
        return MemorySave::ReadRecord(weapon, bytes);
    }
};

} // namespace item_test
