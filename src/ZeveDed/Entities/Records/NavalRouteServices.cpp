#include "ZeveDed/Entities/Records/NavalRouteServices.h"

namespace game {

namespace {

NavalRouteServices*& ChosenNavalRouteServices()
{
    static NavalRouteServices* chosen = nullptr;
    return chosen;
}

} // namespace

NavalRouteServices* NavalRouteServices::Get()
{
    return ChosenNavalRouteServices();
}

void NavalRouteServices::Choose(NavalRouteServices* services)
{
    ChosenNavalRouteServices() = services;
}

} // namespace game
