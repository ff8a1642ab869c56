#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"

namespace game {

UnitServices& UnitServices::Get()
{
    // The radio, heads-up display, impact manager, action camera and
    // strategic map are not the units' own yet: their stand-in serves.
    return ChosenService<UnitServices, StandInUnitServices>::Get();
}

void UnitServices::Install(UnitServices* services)
{
    ChosenService<UnitServices, StandInUnitServices>::Install(services);
}

} // namespace game
