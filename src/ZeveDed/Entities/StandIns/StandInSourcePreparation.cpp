#include "ZeveDed/Entities/StandIns/StandInSourcePreparation.h"

#include <cstring>

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"

namespace game {

void StandInSourcePreparation::Prepare(const char* kind, const qlr::EntitySource* source, EntityWorldPreloader* worlds)
{
    if (kind && std::strcmp(kind, "Character") == 0)
        Character::Preload(source, worlds);
}

} // namespace game
