#include "ZeveDed/Strategy/PlayerGameState.h"

#include "ZeveDed/Core/ChosenService.h"

PlayerGameState& PlayerGameState::Get()
{
    return game::ChosenService<PlayerGameState>::Get();
}

void PlayerGameState::Choose(PlayerGameState* state)
{
    game::ChosenService<PlayerGameState>::Choose(state);
}
