#include "ZeveDed/Entities/Interactive/Units/DroneServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"

namespace game {

DroneServices& DroneServices::Get()
{
    // The AI's controllers, sensors and filters, the heads-up display, the
    // camera and the carrier's drone list are not the drone's own yet:
    // their stand-in serves.
    return ChosenService<DroneServices, StandInDroneServices>::Get();
}

void DroneServices::Install(DroneServices* services)
{
    ChosenService<DroneServices, StandInDroneServices>::Install(services);
}

} // namespace game
