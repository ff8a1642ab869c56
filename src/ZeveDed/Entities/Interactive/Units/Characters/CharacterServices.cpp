#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

CharacterServices& CharacterServices::Get()
{
    // The sound system, player controller, impact manager and achievements are
    // not reached from here yet: what the game's set-up chose answers for
    // them.
    return ChosenService<CharacterServices>::Get();
}

void CharacterServices::Install(CharacterServices* services)
{
    ChosenService<CharacterServices>::Install(services);
}

void CharacterServices::Choose(CharacterServices* services)
{
    ChosenService<CharacterServices>::Choose(services);
}

} // namespace game
