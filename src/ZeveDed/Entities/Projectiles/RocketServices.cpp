#include "ZeveDed/Entities/Projectiles/RocketServices.h"

#include "ZeveDed/Shell/GameSession.h"

namespace game {

RocketServices* RocketServices::Get()
{
    return GameAs<RocketServices>();
}

} // namespace game
