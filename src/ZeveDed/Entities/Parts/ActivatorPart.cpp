#include "ZeveDed/Entities/Parts/ActivatorPart.h"

#include "ZeveDed/Entities/GameEntity.h"

namespace game {

ActivatorPart* ActivatorPart::Of(GameEntity* entity)
{
    return entity ? dynamic_cast<ActivatorPart*>(entity) : nullptr;
}

} // namespace game
