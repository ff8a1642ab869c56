#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"

#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"

namespace game {

namespace {
CharacterServices* s_installed = nullptr;
} // namespace

CharacterServices& CharacterServices::Get()
{
    // The sound system, player controller, impact manager and achievements
    // are not reached from here yet: their stand-in serves.
    static StandInCharacterServices standIn;
    return s_installed ? *s_installed : standIn;
}

void CharacterServices::Install(CharacterServices* services)
{
    s_installed = services;
}

} // namespace game
