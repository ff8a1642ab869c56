#include "ZeveDed/Session/SessionPlayerStrategyCamera.h"

#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameSession.h"

void SessionPlayerStrategyCamera::TrackEntity(unsigned, qlr::Entity* entity)
{
    const CGame* game = dynamic_cast<CGame*>(GetGame());
    if (game::StrategyCamera* camera = game ? game->GetStrategyCamera() : nullptr)
        camera->TrackEntity(entity);
}
