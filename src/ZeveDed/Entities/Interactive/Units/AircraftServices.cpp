#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

AircraftServices& AircraftServices::Get()
{
    // The player controller, the control input, the AI pilots and the hook
    // item are not the aircraft's own yet: what the game's set-up chose
    // answers for them.
    return ChosenService<AircraftServices>::Get();
}

void AircraftServices::Install(AircraftServices* services)
{
    ChosenService<AircraftServices>::Install(services);
}

void AircraftServices::Choose(AircraftServices* services)
{
    ChosenService<AircraftServices>::Choose(services);
}

} // namespace game
