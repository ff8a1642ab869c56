#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"

#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"

namespace game {

namespace {
GroundVehicleServices* s_installed = nullptr;
} // namespace

GroundVehicleServices& GroundVehicleServices::Get()
{
    // The particle effects, radio, player input and action camera are not
    // the vehicles' own yet: their stand-in serves.
    static StandInGroundVehicleServices standIn;
    return s_installed ? *s_installed : standIn;
}

void GroundVehicleServices::Install(GroundVehicleServices* services)
{
    s_installed = services;
}

} // namespace game
