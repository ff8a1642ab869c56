#include "ZeveDed/Entities/Interactive/Units/RizirEffectServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"

namespace game {

RizirEffectServices& RizirEffectServices::Get()
{
    // The particle and flame visuals, the wreck pieces, the launchers and
    // the heads-up display are not the Rizir's own yet: their recorder
    // serves.
    return ChosenService<RizirEffectServices, StandInRizirEffectServices>::Get();
}

void RizirEffectServices::Install(RizirEffectServices* services)
{
    ChosenService<RizirEffectServices, StandInRizirEffectServices>::Install(services);
}

} // namespace game
