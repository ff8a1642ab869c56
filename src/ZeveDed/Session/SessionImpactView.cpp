#include "ZeveDed/Session/SessionImpactView.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "world/qlr_baseworld.h"

bool SessionImpactView::GetViewCamera(qlr::CameraParams& camera) const
{
    // The controlled entity names no camera of its own: the player looks
    // through the world's first one.
    qlr::BaseWorld* world = m_game.GetActionWorld();
    if (!world || !m_game.GetControlledEntity())
        return false;
    camera = world->GetCamera(0);
    return true;
}

bool SessionImpactView::GetControlledPosition(qlr::Vector3& position) const
{
    game::GameEntity* controlled = m_game.GetControlledEntity();
    if (!controlled)
        return false;
    position = controlled->IGetTranslation();
    return true;
}
