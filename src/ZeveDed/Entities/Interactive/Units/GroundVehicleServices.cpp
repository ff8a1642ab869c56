#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"

namespace game {

GroundVehicleServices& GroundVehicleServices::Get()
{
    // The particle effects, radio, player input and action camera are not
    // the vehicles' own yet: their stand-in serves.
    return ChosenService<GroundVehicleServices, StandInGroundVehicleServices>::Get();
}

void GroundVehicleServices::Install(GroundVehicleServices* services)
{
    ChosenService<GroundVehicleServices, StandInGroundVehicleServices>::Install(services);
}

} // namespace game
