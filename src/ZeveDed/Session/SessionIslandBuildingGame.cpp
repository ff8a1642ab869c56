#include "ZeveDed/Session/SessionIslandBuildingGame.h"

#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "world/qlr_baseworld.h"

namespace {

CGame* Game()
{
    return dynamic_cast<CGame*>(GetGame());
}

} // namespace

std::vector<game::GameEntity*> SessionIslandBuildingGame::GetTrackedBuildings()
{
    std::vector<game::GameEntity*> buildings;
    const CGame* game = Game();
    if (!game)
        return buildings;
    for (game::GameEntity* entity : game->GetSpawnedEntities())
        if (entity && entity->IsBuilding())
            buildings.push_back(entity);
    return buildings;
}

game::GameEntity* SessionIslandBuildingGame::GetCommandCenter()
{
    CGame* game = Game();
    return game ? game->GetCommandCenter() : nullptr;
}

void SessionIslandBuildingGame::AnnounceCommandCenter(game::GameEntity* centre)
{
    if (CGame* game = Game())
        game->SetCommandCenter(centre);
}

qlr::Instance* SessionIslandBuildingGame::GetFirstPlayer()
{
    const CGame* game = Game();
    const VHPlayer* player = game ? game->GetFirstPlayer() : nullptr;
    return player ? player->GetScriptObject() : nullptr;
}

bool SessionIslandBuildingGame::OfferCapture(game::GameEntity* building)
{
    const CGame* game = Game();
    for (unsigned index = 0; game && index < game->GetPlayerCount(); ++index)
        if (VHPlayer* player = game->GetPlayer(index); player && player->OfferCapture(building))
            return true;
    return false;
}

std::vector<game::GameEntity*> SessionIslandBuildingGame::GetIslandOwnerEntities()
{
    const CGame* game = Game();
    const IslandModel* island = game ? game->GetCurrentIsland() : nullptr;
    const auto* owner = island ? dynamic_cast<const VHPlayer*>(island->GetOwner()) : nullptr;
    if (!owner)
        return {};
    const std::vector<game::InteractiveEntity*>& entities = owner->GetActiveEntities();
    return std::vector<game::GameEntity*>(entities.begin(), entities.end());
}

void SessionIslandBuildingGame::SendUnitMessage(unsigned kind, game::GameEntity* unit)
{
    CGame* game = Game();
    if (!game)
        return;
    const VHPlayer* player = game->GetControlledPlayer();
    game->SendUnitSwitchRPC(kind, unit, player ? player->GetID() : 0u);
}

bool SessionIslandBuildingGame::RaiseUniPostEvent(game::GameEntity* post, int kind, int remaining, int total)
{
    static ScriptEvent event("OnUniPostEvent");
    qlr::Instance* campaign = GetCampaign();
    if (!campaign)
        return false;
    event.Raise(campaign, static_cast<qlr::Instance*>(post), kind, remaining, total);
    return true;
}

qlr::Instance* SessionIslandBuildingGame::GetWorldEntity()
{
    const CGame* game = Game();
    qlr::BaseWorld* world = game ? game->GetActionWorld() : nullptr;
    return world ? world->GetWorldEntity() : nullptr;
}

std::vector<std::string> SessionIslandBuildingGame::FindRoutesNear(const qlr::Vector3& point, float distance)
{
    std::vector<std::string> names;
    const tideai::AIManager* ai = tideai::AIManager::GetInstance();
    if (!ai)
        return names;
    for (const RouteInst* route : ai->GetRoutes()) {
        const RouteNode* first = route ? route->GetFirstNode() : nullptr;
        if (!first)
            continue;
        const qlr::Vector3 at = first->GetPosition();
        if (std::hypot(at.x - point.x, at.y - point.y) <= distance)
            names.push_back(route->GetName());
    }
    return names;
}

void SessionIslandBuildingGame::QueueRadio(int message)
{
    CGame* game = Game();
    if (RadioProtocol* radio = game ? game->GetRadio() : nullptr)
        radio->QueueMessage(message);
}
