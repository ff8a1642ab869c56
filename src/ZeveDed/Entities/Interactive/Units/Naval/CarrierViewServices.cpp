#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierViewServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

CarrierViewServices& CarrierViewServices::Get()
{
    return ChosenService<CarrierViewServices>::Get();
}

void CarrierViewServices::Install(CarrierViewServices* services)
{
    ChosenService<CarrierViewServices>::Install(services);
}

void CarrierViewServices::Choose(CarrierViewServices* services)
{
    ChosenService<CarrierViewServices>::Choose(services);
}

} // namespace game
