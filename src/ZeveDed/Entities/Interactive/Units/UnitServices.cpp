#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"

#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"

namespace game {

namespace {
UnitServices* s_installed = nullptr;
} // namespace

UnitServices& UnitServices::Get()
{
    // The radio, heads-up display, impact manager, action camera and
    // strategic map are not the units' own yet: their stand-in serves.
    static StandInUnitServices standIn;
    return s_installed ? *s_installed : standIn;
}

void UnitServices::Install(UnitServices* services)
{
    s_installed = services;
}

} // namespace game
