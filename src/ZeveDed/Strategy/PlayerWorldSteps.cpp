#include "ZeveDed/Strategy/PlayerWorldSteps.h"

#include "ZeveDed/Core/ChosenService.h"

PlayerWorldSteps& PlayerWorldSteps::Get()
{
    return game::ChosenService<PlayerWorldSteps>::Get();
}

void PlayerWorldSteps::Choose(PlayerWorldSteps* steps)
{
    game::ChosenService<PlayerWorldSteps>::Choose(steps);
}
