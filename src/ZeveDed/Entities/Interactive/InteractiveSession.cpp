#include "ZeveDed/Entities/Interactive/InteractiveSession.h"

#include "ZeveDed/Shell/GameSession.h"

namespace game {

InteractiveSession* InteractiveSession::Get()
{
    return dynamic_cast<InteractiveSession*>(GetGame());
}

} // namespace game
