#include "ZeveDed/Entities/IslandBuildingGame.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

IslandBuildingGame& IslandBuildingGame::Get()
{
    return ChosenService<IslandBuildingGame>::Get();
}

void IslandBuildingGame::Choose(IslandBuildingGame* game)
{
    ChosenService<IslandBuildingGame>::Choose(game);
}

} // namespace game
