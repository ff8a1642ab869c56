#include "ZeveDed/Strategy/PlayerServices.h"

#include "ZeveDed/Core/ChosenService.h"

PlayerServices& PlayerServices::Get()
{
    return game::ChosenService<PlayerServices>::Get();
}

void PlayerServices::Choose(PlayerServices* services)
{
    game::ChosenService<PlayerServices>::Choose(services);
}
