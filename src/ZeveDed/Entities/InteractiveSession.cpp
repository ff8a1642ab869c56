#include "ZeveDed/Entities/InteractiveSession.h"

#include "ZeveDed/Shell/GameSession.h"

namespace game {

InteractiveSession* InteractiveSession::Get()
{
    // The cast is worked out again only when the game object changed; each
    // thread keeps its own answer.
    thread_local unsigned s_changes = 0;
    thread_local InteractiveSession* s_session = nullptr;
    const unsigned changes = GetGameChanges();
    if (changes != s_changes) {
        s_session = dynamic_cast<InteractiveSession*>(GetGame());
        s_changes = changes;
    }
    return s_session;
}

} // namespace game
