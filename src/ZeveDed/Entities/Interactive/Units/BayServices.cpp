#include "ZeveDed/Entities/Interactive/Units/BayServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

BayServices& BayServices::Get()
{
    // The session's answers, as the game's set-up chose them.
    return ChosenService<BayServices>::Get();
}

void BayServices::Install(BayServices* services)
{
    ChosenService<BayServices>::Install(services);
}

void BayServices::Choose(BayServices* services)
{
    ChosenService<BayServices>::Choose(services);
}

} // namespace game
