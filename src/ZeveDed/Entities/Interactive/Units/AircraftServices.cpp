#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"

namespace game {

AircraftServices& AircraftServices::Get()
{
    // The player controller, the control input, the AI pilots and the hook
    // item are not the aircraft's own yet: their stand-in serves.
    return ChosenService<AircraftServices, StandInAircraftServices>::Get();
}

void AircraftServices::Install(AircraftServices* services)
{
    ChosenService<AircraftServices, StandInAircraftServices>::Install(services);
}

} // namespace game
