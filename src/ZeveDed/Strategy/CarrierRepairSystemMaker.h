// Makes a carrier record's repair system: a CarrierRepairSystem with the
// zones of the record's carrier template.
#pragma once

#include "ZeveDed/Entities/Records/RepairSystemMaker.h"

class CarrierRepairSystemMaker : public game::RepairSystemMaker {
public:
    std::unique_ptr<game::RepairSystem> Make(game::CarrierBasic& record) override;
};
