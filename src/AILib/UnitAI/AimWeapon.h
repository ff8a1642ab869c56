// A weapon as aim solving sees it: a serial no other weapon of the run
// has (never 0), whether its fire is enabled, and the time its shot needs
// to reach a point (the lead is the target's velocity times that time).
#pragma once

#include "math/qlr_vector.h"

class AimWeapon {
public:
    virtual unsigned GetAimSerial() const = 0;
    virtual bool IsFireEnabled() const = 0;
    virtual float GetTimeToHit(const qlr::Vector3& target) = 0;

protected:
    ~AimWeapon() = default;
};
