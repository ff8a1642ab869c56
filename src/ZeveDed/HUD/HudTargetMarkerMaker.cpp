#include "ZeveDed/HUD/HudTargetMarkerMaker.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/HUD/HudTargetMarker.h"

std::unique_ptr<game::EntityMarker> HudTargetMarkerMaker::Make(game::GameEntity& entity)
{
    return std::make_unique<HudTargetMarker>(&entity, m_host);
}
