#include "ZeveDed/Entities/Interactive/EntitySourcePreparation.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

EntitySourcePreparation& EntitySourcePreparation::Get()
{
    // Only the characters' sources are prepared yet: what the game's set-up
    // chose passes over the other kinds.
    return ChosenService<EntitySourcePreparation>::Get();
}

void EntitySourcePreparation::Install(EntitySourcePreparation* preparation)
{
    ChosenService<EntitySourcePreparation>::Install(preparation);
}

void EntitySourcePreparation::Choose(EntitySourcePreparation* preparation)
{
    ChosenService<EntitySourcePreparation>::Choose(preparation);
}

} // namespace game
