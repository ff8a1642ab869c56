#include "ZeveDed/Entities/InteractiveSession.h"

#include "ZeveDed/Shell/GameSession.h"

namespace game {

InteractiveSession* InteractiveSession::Get()
{
    return GameAs<InteractiveSession>();
}

} // namespace game
