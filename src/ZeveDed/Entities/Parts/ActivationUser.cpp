#include "ZeveDed/Entities/Parts/ActivationUser.h"

#include "ZeveDed/Entities/GameEntity.h"

namespace game {

ActivationUser* ActivationUser::Of(GameEntity* entity)
{
    return entity ? dynamic_cast<ActivationUser*>(entity) : nullptr;
}

} // namespace game
