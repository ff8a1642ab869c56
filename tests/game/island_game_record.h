// What the island's buildings ask of the running game, answered from the
// test's fields, with what is asked noted in order.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/IslandBuildingGame.h"

namespace game {

class IslandGameRecord : public IslandBuildingGame {
public:
    struct Route {
        std::string name;
        qlr::Vector3 first = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    struct PostEvent {
        GameEntity* post = nullptr;
        int kind = 0;
        int remaining = 0;
        int total = 0;
    };

    std::vector<GameEntity*> GetTrackedBuildings() override { return trackedBuildings; }
    GameEntity* GetCommandCenter() override { return commandCenter; }
    void AnnounceCommandCenter(GameEntity* centre) override { announced.push_back(centre); }
    qlr::Instance* GetFirstPlayer() override { return firstPlayer; }
    qlr::Instance* GetWorldEntity() override { return worldEntity; }
    std::vector<GameEntity*> GetIslandOwnerEntities() override { return islandOwnerEntities; }
    bool OfferCapture(GameEntity* building) override
    {
        offeredCaptures.push_back(building);
        return false;
    }
    std::vector<std::string> FindRoutesNear(const qlr::Vector3& point, float distance) override
    {
        ++routeQueries;
        std::vector<std::string> names;
        for (const Route& route : routes)
            if (std::hypot(route.first.x - point.x, route.first.y - point.y) <= distance)
                names.push_back(route.name);
        return names;
    }
    void QueueRadio(int message) override { radio.push_back(message); }
    void SendUnitMessage(unsigned kind, GameEntity* unit) override { unitMessages.push_back({kind, unit}); }
    bool RaiseUniPostEvent(GameEntity* post, int kind, int remaining, int total) override
    {
        if (!hasCampaign)
            return false;
        postEvents.push_back({post, kind, remaining, total});
        return true;
    }

    std::vector<GameEntity*> trackedBuildings;
    GameEntity* commandCenter = nullptr;
    std::vector<GameEntity*> announced;
    qlr::Instance* firstPlayer = nullptr;
    qlr::Instance* worldEntity = nullptr;
    std::vector<GameEntity*> islandOwnerEntities;
    std::vector<GameEntity*> offeredCaptures;
    std::vector<Route> routes;
    unsigned routeQueries = 0;
    std::vector<int> radio;
    std::vector<std::pair<unsigned, GameEntity*>> unitMessages;
    bool hasCampaign = false;
    std::vector<PostEvent> postEvents;
};

} // namespace game
