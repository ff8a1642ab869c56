#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

DefenseServices& DefenseServices::Get()
{
    // The command centre, campaign, AI manager, player controller and input
    // records are not the units' own yet: what the game's set-up chose
    // answers for them.
    return ChosenService<DefenseServices>::Get();
}

void DefenseServices::Install(DefenseServices* services)
{
    ChosenService<DefenseServices>::Install(services);
}

void DefenseServices::Choose(DefenseServices* services)
{
    ChosenService<DefenseServices>::Choose(services);
}

} // namespace game
