#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"

#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"

namespace game {

namespace {
DefenseServices* s_installed = nullptr;
} // namespace

DefenseServices& DefenseServices::Get()
{
    // The command centre, campaign, AI manager, player controller and input
    // records are not the units' own yet: their stand-in serves.
    static StandInDefenseServices standIn;
    return s_installed ? *s_installed : standIn;
}

void DefenseServices::Install(DefenseServices* services)
{
    s_installed = services;
}

} // namespace game
