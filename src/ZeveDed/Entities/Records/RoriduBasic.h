// The record of a Roridu (kind 4): a vehicle record that is an assembly and
// follows the owner's radar.
#pragma once

#include "ZeveDed/Entities/Records/VehicleBasic.h"

namespace game {

class RoriduBasic : public VehicleBasic {
public:
    explicit RoriduBasic(int item = -1) : VehicleBasic(KindRoridu, item) {}
    bool IsAssembly() const override { return true; }
    bool TracksRadar() const override { return true; }
};

} // namespace game
