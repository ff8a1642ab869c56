#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"

namespace game {

DefenseServices& DefenseServices::Get()
{
    // The command centre, campaign, AI manager, player controller and input
    // records are not the units' own yet: their stand-in serves.
    return ChosenService<DefenseServices, StandInDefenseServices>::Get();
}

void DefenseServices::Install(DefenseServices* services)
{
    ChosenService<DefenseServices, StandInDefenseServices>::Install(services);
}

} // namespace game
