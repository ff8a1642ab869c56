#include "ZeveDed/Entities/Projectiles/StreamSetUpCall.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/GameSession.h"

namespace game {

void StreamSetUpCall::Call()
{
    m_entity->GameEntity::InitFromSource(m_source);
}

void StreamSetUpCall::Post(GameEntity* entity, const qlr::EntitySource* source)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!entity || !source || !queue)
        return;
    queue->AddCall(new StreamSetUpCall(entity, source), entity, false);
}

} // namespace game
