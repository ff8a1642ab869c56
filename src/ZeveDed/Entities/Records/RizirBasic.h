// The record of a Rizir (kind 3): a vehicle record that is an assembly and
// follows the owner's radar.
#pragma once

#include "ZeveDed/Entities/Records/VehicleBasic.h"

namespace game {

class RizirBasic : public VehicleBasic {
public:
    explicit RizirBasic(int item = -1) : VehicleBasic(KindRizir, item) {}
    bool IsAssembly() const override { return true; }
    bool TracksRadar() const override { return true; }
};

} // namespace game
