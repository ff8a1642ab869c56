#include "ZeveDed/Entities/IslandBuildingServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInIslandBuildingServices.h"

namespace game {

IslandBuildingServices& IslandBuildingServices::Get()
{
    // The route table, the production, the squads, the players' entity
    // lists and the post chain are not the game's own yet: the stand-in
    // serves until the game installs its own.
    return ChosenService<IslandBuildingServices, StandInIslandBuildingServices>::Get();
}

void IslandBuildingServices::Install(IslandBuildingServices* services)
{
    ChosenService<IslandBuildingServices, StandInIslandBuildingServices>::Install(services);
}

} // namespace game
