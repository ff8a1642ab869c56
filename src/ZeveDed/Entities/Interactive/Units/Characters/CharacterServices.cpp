#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"

namespace game {

CharacterServices& CharacterServices::Get()
{
    // The sound system, player controller, impact manager and achievements
    // are not reached from here yet: their stand-in serves.
    return ChosenService<CharacterServices, StandInCharacterServices>::Get();
}

void CharacterServices::Install(CharacterServices* services)
{
    ChosenService<CharacterServices, StandInCharacterServices>::Install(services);
}

} // namespace game
