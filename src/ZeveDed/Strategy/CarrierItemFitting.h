// The carrier fits a weapon item taken into its storage: the carrier's own
// re-equip, which keeps the gunner at the position he held. An entity that
// is no carrier takes nothing.
#pragma once

#include "ZeveDed/Strategy/CarrierWeaponFitting.h"

class CarrierItemFitting : public CarrierWeaponFitting {
public:
    void FitWeaponItem(qlr::Entity* carrier, int item) override;
};
