#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

UnitServices& UnitServices::Get()
{
    // The radio, heads-up display, impact manager, action camera and strategic
    // map are not the units' own yet: what the game's set-up chose answers
    // for them.
    return ChosenService<UnitServices>::Get();
}

void UnitServices::Install(UnitServices* services)
{
    ChosenService<UnitServices>::Install(services);
}

void UnitServices::Choose(UnitServices* services)
{
    ChosenService<UnitServices>::Choose(services);
}

} // namespace game
