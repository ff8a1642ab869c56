// How an exchangeable weapon taken into the carrier storage reaches the
// carrier: the carrier fits the weapon item (its current weapon selection
// stays). The game's set-up chooses who does it.
#pragma once

namespace qlr {
class Entity;
}

class CarrierWeaponFitting {
public:
    virtual ~CarrierWeaponFitting() = default;

    static CarrierWeaponFitting& Get();
    static void Choose(CarrierWeaponFitting* fitting);

    virtual void FitWeaponItem(qlr::Entity* carrier, int item) = 0;
};
