#include "ZeveDed/Entities/Interactive/Units/BayServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInBayServices.h"

namespace game {

BayServices& BayServices::Get()
{
    // The session, tele-control, unit production and squads are not the
    // bays' own yet: their stand-in serves.
    return ChosenService<BayServices, StandInBayServices>::Get();
}

void BayServices::Install(BayServices* services)
{
    ChosenService<BayServices, StandInBayServices>::Install(services);
}

} // namespace game
