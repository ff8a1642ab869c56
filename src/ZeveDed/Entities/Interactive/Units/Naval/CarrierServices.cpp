#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

CarrierServices& CarrierServices::Get()
{
    return ChosenService<CarrierServices>::Get();
}

void CarrierServices::Install(CarrierServices* services)
{
    ChosenService<CarrierServices>::Install(services);
}

void CarrierServices::Choose(CarrierServices* services)
{
    ChosenService<CarrierServices>::Choose(services);
}

} // namespace game
