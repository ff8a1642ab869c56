#include "ZeveDed/Entities/Projectiles/StreamSetUpCall.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/GameSession.h"
#include "world/qlr_entitysource.h"

namespace game {

StreamSetUpCall::StreamSetUpCall(GameEntity* entity, const qlr::EntitySource& source)
    : m_entity(entity), m_sourceId(source.GetID()), m_parentId(source.GetParentID())
{
}

void StreamSetUpCall::Call()
{
    m_entity->LinkToSourceParent(m_sourceId, m_parentId);
}

void StreamSetUpCall::Post(GameEntity* entity, const qlr::EntitySource* source)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!entity || !source || !queue)
        return;
    queue->AddCall(new StreamSetUpCall(entity, *source), entity, false);
}

} // namespace game
