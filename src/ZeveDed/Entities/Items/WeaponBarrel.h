// One barrel of a weapon: its recoil (1 right after a shot, falling back
// to 0), where its muzzle flash stands, the stream projectile it feeds and
// its muzzle-flash entity. The weapon keeps up to four in place; its save
// block is the recoil and the flash position.
#pragma once

#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class WeaponBarrel {
public:
    WeaponBarrel() = default;
    virtual ~WeaponBarrel() = default;
    WeaponBarrel(const WeaponBarrel&) = default;
    WeaponBarrel& operator=(const WeaponBarrel&) = default;

    // The barrel starts over: no recoil, no flash position, no stream and
    // no flash entity (the weapon released them first).
    virtual void Clear();

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False (with the adapter's error) for a short block or a value that is
    // not a number; the barrel is not changed then.
    static bool Read(qlr::SerializeInputAdapter& in, float& recoil, qlr::Vector3& flashPosition);

    float recoil = 0.0f;
    qlr::Vector3 flashPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // Null once the entity is gone.
    qlr::EntityRef stream;
    qlr::EntityRef flash;
};

} // namespace game
