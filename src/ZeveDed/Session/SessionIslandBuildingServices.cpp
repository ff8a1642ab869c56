#include "ZeveDed/Session/SessionIslandBuildingServices.h"

#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "world/qlr_baseworld.h"

SessionIslandBuildingServices::SessionIslandBuildingServices(CGame& game,
                                                             std::unique_ptr<game::IslandBuildingServices> rest)
    : m_game(game), m_rest(std::move(rest))
{
}

SessionIslandBuildingServices::~SessionIslandBuildingServices() = default;

std::vector<game::GameEntity*> SessionIslandBuildingServices::GetTrackedBuildings()
{
    std::vector<game::GameEntity*> buildings;
    for (game::GameEntity* entity : m_game.GetSpawnedEntities())
        if (entity && entity->IsBuilding())
            buildings.push_back(entity);
    return buildings;
}

game::GameEntity* SessionIslandBuildingServices::GetCommandCenter()
{
    return m_game.GetCommandCenter();
}

void SessionIslandBuildingServices::AnnounceCommandCenter(game::GameEntity* centre)
{
    m_game.SetCommandCenter(centre);
}

qlr::Instance* SessionIslandBuildingServices::GetFirstPlayer()
{
    const VHPlayer* player = m_game.GetFirstPlayer();
    return player ? player->GetScriptObject() : nullptr;
}

bool SessionIslandBuildingServices::OfferCapture(game::GameEntity* building)
{
    for (unsigned index = 0; index < m_game.GetPlayerCount(); ++index)
        if (VHPlayer* player = m_game.GetPlayer(index); player && player->OfferCapture(building))
            return true;
    return false;
}

std::vector<game::GameEntity*> SessionIslandBuildingServices::GetIslandOwnerEntities()
{
    const IslandModel* island = m_game.GetCurrentIsland();
    const auto* owner = island ? dynamic_cast<const VHPlayer*>(island->GetOwner()) : nullptr;
    if (!owner)
        return {};
    const std::vector<game::InteractiveEntity*>& entities = owner->GetActiveEntities();
    return std::vector<game::GameEntity*>(entities.begin(), entities.end());
}

void SessionIslandBuildingServices::SendUnitMessage(unsigned kind, game::GameEntity* unit)
{
    const VHPlayer* player = m_game.GetControlledPlayer();
    m_game.SendUnitSwitchRPC(kind, unit, player ? player->GetID() : 0u);
}

bool SessionIslandBuildingServices::RaiseUniPostEvent(game::GameEntity* post, int kind, int remaining, int total)
{
    static ScriptEvent event("OnUniPostEvent");
    qlr::Instance* campaign = GetCampaign();
    if (!campaign)
        return false;
    event.Raise(campaign, static_cast<qlr::Instance*>(post), kind, remaining, total);
    return true;
}

qlr::Instance* SessionIslandBuildingServices::GetWorldEntity()
{
    qlr::BaseWorld* world = m_game.GetActionWorld();
    return world ? world->GetWorldEntity() : nullptr;
}

std::vector<std::string> SessionIslandBuildingServices::FindRoutesNear(const qlr::Vector3& point, float distance)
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

void SessionIslandBuildingServices::QueueRadio(int message)
{
    if (RadioProtocol* radio = m_game.GetRadio())
        radio->QueueMessage(message);
}
