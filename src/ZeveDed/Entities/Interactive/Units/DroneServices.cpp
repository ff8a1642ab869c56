#include "ZeveDed/Entities/Interactive/Units/DroneServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

DroneServices& DroneServices::Get()
{
    // The AI's controllers, sensors and filters, the heads-up display, the
    // camera and the carrier's drone list are not the drone's own yet: what
    // the game's set-up chose answers for them.
    return ChosenService<DroneServices>::Get();
}

void DroneServices::Install(DroneServices* services)
{
    ChosenService<DroneServices>::Install(services);
}

void DroneServices::Choose(DroneServices* services)
{
    ChosenService<DroneServices>::Choose(services);
}

} // namespace game
