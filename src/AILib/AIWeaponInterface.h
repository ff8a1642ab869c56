// What the AI asks of the weapon behind one of its weapon records: whether
// it can fire now, the seconds its shot needs to reach a point, whether it
// points at its target, and where its muzzle is. The game's weapon embeds
// one; the record keeps a pointer to it.
#pragma once

#include "math/qlr_vector.h"

class AIWeaponInterface {
public:
    virtual bool CanFire() = 0;
    virtual float GetTimeToHit(const qlr::Vector3& target) = 0;
    virtual bool IsOnTarget() = 0;
    virtual void GetMuzzle(qlr::Vector3& muzzle) = 0;

protected:
    ~AIWeaponInterface() = default;
};
