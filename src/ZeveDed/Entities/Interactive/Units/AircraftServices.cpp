#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"

#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"

namespace game {

namespace {
AircraftServices* s_installed = nullptr;
} // namespace

AircraftServices& AircraftServices::Get()
{
    // The player controller, the control input, the AI pilots and the hook
    // item are not the aircraft's own yet: their stand-in serves.
    static StandInAircraftServices standIn;
    return s_installed ? *s_installed : standIn;
}

void AircraftServices::Install(AircraftServices* services)
{
    s_installed = services;
}

} // namespace game
