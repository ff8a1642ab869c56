#include "ZeveDed/Entities/Projectiles/RocketServices.h"

#include "ZeveDed/Shell/GameSession.h"

namespace game {

RocketServices* RocketServices::Get()
{
    // The cast is worked out again only when the game object changed; each
    // thread keeps its own answer.
    thread_local unsigned s_rocketChanges = 0;
    thread_local RocketServices* s_rocketServices = nullptr;
    const unsigned changes = GetGameChanges();
    if (changes != s_rocketChanges) {
        s_rocketServices = dynamic_cast<RocketServices*>(GetGame());
        s_rocketChanges = changes;
    }
    return s_rocketServices;
}

} // namespace game
