#include "ZeveDed/Entities/Records/UnitRandomizerServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

UnitRandomizerServices& UnitRandomizerServices::Get()
{
    return ChosenService<UnitRandomizerServices>::Get();
}

void UnitRandomizerServices::Install(UnitRandomizerServices* services)
{
    ChosenService<UnitRandomizerServices>::Install(services);
}

void UnitRandomizerServices::Choose(UnitRandomizerServices* services)
{
    ChosenService<UnitRandomizerServices>::Choose(services);
}

} // namespace game
