#include "ZeveDed/Entities/Interactive/EntitySourcePreparation.h"

#include "ZeveDed/Core/ChosenService.h"
#include "ZeveDed/Entities/StandIns/StandInSourcePreparation.h"

namespace game {

EntitySourcePreparation& EntitySourcePreparation::Get()
{
    // Only the characters prepare their sources yet: the stand-in serves
    // the other kinds.
    return ChosenService<EntitySourcePreparation, StandInSourcePreparation>::Get();
}

void EntitySourcePreparation::Install(EntitySourcePreparation* preparation)
{
    ChosenService<EntitySourcePreparation, StandInSourcePreparation>::Install(preparation);
}

} // namespace game
