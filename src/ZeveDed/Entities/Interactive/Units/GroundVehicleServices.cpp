#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

GroundVehicleServices& GroundVehicleServices::Get()
{
    // The particle effects, radio, player input and action camera are not the
    // vehicles' own yet: what the game's set-up chose answers for them.
    return ChosenService<GroundVehicleServices>::Get();
}

void GroundVehicleServices::Install(GroundVehicleServices* services)
{
    ChosenService<GroundVehicleServices>::Install(services);
}

void GroundVehicleServices::Choose(GroundVehicleServices* services)
{
    ChosenService<GroundVehicleServices>::Choose(services);
}

} // namespace game
