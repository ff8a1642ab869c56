#include "ZeveDed/Strategy/PlayerStrategyCamera.h"

#include "ZeveDed/Core/ChosenService.h"

PlayerStrategyCamera& PlayerStrategyCamera::Get()
{
    return game::ChosenService<PlayerStrategyCamera>::Get();
}

void PlayerStrategyCamera::Choose(PlayerStrategyCamera* camera)
{
    game::ChosenService<PlayerStrategyCamera>::Choose(camera);
}
