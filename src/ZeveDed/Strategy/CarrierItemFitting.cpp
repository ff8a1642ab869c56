#include "ZeveDed/Strategy/CarrierItemFitting.h"

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"

void CarrierItemFitting::FitWeaponItem(qlr::Entity* carrier, int item)
{
    if (auto* unit = dynamic_cast<game::Carrier*>(carrier))
        unit->ReEquip(item);
}
