#include "ZeveDed/Entities/Interactive/Units/RizirEffectServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

RizirEffectServices& RizirEffectServices::Get()
{
    // The particle and flame visuals, the wreck pieces, the launchers and the
    // heads-up display are not the Rizir's own yet: what the game's set-up
    // chose answers for them.
    return ChosenService<RizirEffectServices>::Get();
}

void RizirEffectServices::Install(RizirEffectServices* services)
{
    ChosenService<RizirEffectServices>::Install(services);
}

void RizirEffectServices::Choose(RizirEffectServices* services)
{
    ChosenService<RizirEffectServices>::Choose(services);
}

} // namespace game
