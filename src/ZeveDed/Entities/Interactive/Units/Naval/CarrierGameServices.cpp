#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

CarrierGameServices& CarrierGameServices::Get()
{
    return ChosenService<CarrierGameServices>::Get();
}

void CarrierGameServices::Install(CarrierGameServices* services)
{
    ChosenService<CarrierGameServices>::Install(services);
}

void CarrierGameServices::Choose(CarrierGameServices* services)
{
    ChosenService<CarrierGameServices>::Choose(services);
}

} // namespace game
