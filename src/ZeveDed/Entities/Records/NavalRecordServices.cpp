#include "ZeveDed/Entities/Records/NavalRecordServices.h"

namespace game {

namespace {

NavalRecordServices*& ChosenNavalRecordServices()
{
    static NavalRecordServices* chosen = nullptr;
    return chosen;
}

} // namespace

NavalRecordServices* NavalRecordServices::Get()
{
    return ChosenNavalRecordServices();
}

void NavalRecordServices::Choose(NavalRecordServices* services)
{
    ChosenNavalRecordServices() = services;
}

} // namespace game
