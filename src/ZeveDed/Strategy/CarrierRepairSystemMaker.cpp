#include "ZeveDed/Strategy/CarrierRepairSystemMaker.h"

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Strategy/CarrierRepairSystem.h"

std::unique_ptr<game::RepairSystem> CarrierRepairSystemMaker::Make(game::CarrierBasic& record)
{
    auto made = std::make_unique<CarrierRepairSystem>();
    made->TakeRecord(&record);
    made->BuildZones(game::Carrier::DescriptorTemplateId);
    return made;
}
