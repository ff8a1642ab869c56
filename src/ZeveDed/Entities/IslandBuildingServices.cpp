#include "ZeveDed/Entities/IslandBuildingServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

IslandBuildingServices& IslandBuildingServices::Get()
{
    // The route table, the production, the squads, the players' entity lists
    // and the post chain are not the game's own yet: what the game's set-up
    // chose answers for them.
    return ChosenService<IslandBuildingServices>::Get();
}

void IslandBuildingServices::Install(IslandBuildingServices* services)
{
    ChosenService<IslandBuildingServices>::Install(services);
}

void IslandBuildingServices::Choose(IslandBuildingServices* services)
{
    ChosenService<IslandBuildingServices>::Choose(services);
}

} // namespace game
