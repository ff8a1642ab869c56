#include "ZeveDed/Entities/Parts/PartObstacles.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

PartObstacles& PartObstacles::Get()
{
    return ChosenService<PartObstacles>::Get();
}

void PartObstacles::Install(PartObstacles* obstacles)
{
    ChosenService<PartObstacles>::Install(obstacles);
}

void PartObstacles::Choose(PartObstacles* obstacles)
{
    ChosenService<PartObstacles>::Choose(obstacles);
}

} // namespace game
