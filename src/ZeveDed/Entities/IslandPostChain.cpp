#include "ZeveDed/Entities/IslandPostChain.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

IslandPostChain& IslandPostChain::Get()
{
    return ChosenService<IslandPostChain>::Get();
}

void IslandPostChain::Choose(IslandPostChain* chain)
{
    ChosenService<IslandPostChain>::Choose(chain);
}

} // namespace game
