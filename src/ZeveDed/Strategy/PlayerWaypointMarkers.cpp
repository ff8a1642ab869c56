#include "ZeveDed/Strategy/PlayerWaypointMarkers.h"

#include "ZeveDed/Core/ChosenService.h"

PlayerWaypointMarkers& PlayerWaypointMarkers::Get()
{
    return game::ChosenService<PlayerWaypointMarkers>::Get();
}

void PlayerWaypointMarkers::Choose(PlayerWaypointMarkers* markers)
{
    game::ChosenService<PlayerWaypointMarkers>::Choose(markers);
}
