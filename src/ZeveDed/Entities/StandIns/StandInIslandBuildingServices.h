// The island buildings' services until the game object, the AI's route
// table, the unit production, the squads, the players' entity lists, the
// campaign and the environment manager's post chain take them: each answers
// from its field, and what is asked is noted in order. The post chain is
// kept here as the environment manager keeps it: the posts in the order
// they joined, each linked to the post whose order is one higher.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/IslandBuildingServices.h"

namespace game {

class UniPost;

class StandInIslandBuildingServices : public IslandBuildingServices {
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
    std::vector<std::string> FindRoutesNear(const qlr::Vector3& point, float distance) override;
    void CompleteDeployed(GameEntity* building, GameEntity* unit) override { completed.push_back({building, unit}); }
    void AddSquadMember(GameEntity* parent, GameEntity* unit) override { squadMembers.push_back({parent, unit}); }
    void QueueRadio(int message) override { radio.push_back(message); }
    void SendUnitMessage(unsigned kind, GameEntity* unit) override { unitMessages.push_back({kind, unit}); }
    bool RaiseUniPostEvent(GameEntity* post, int kind, int remaining, int total) override;
    void AddPost(GameEntity* post) override;
    void RemovePost(GameEntity* post) override;
    void OnPostCompleted(GameEntity* post) override;
    int CountOpenPosts() override;
    int CountPosts() override { return int(posts.size()); }
    bool GetUniPostType(int& type) override;
    bool GetUniPostPurpose(std::uint32_t& purpose) override;

    // Back to the state of a new process.
    void Reset() { *this = StandInIslandBuildingServices(); }

    std::vector<GameEntity*> trackedBuildings;
    GameEntity* commandCenter = nullptr;
    std::vector<GameEntity*> announced;
    qlr::Instance* firstPlayer = nullptr;
    qlr::Instance* worldEntity = nullptr;
    std::vector<GameEntity*> islandOwnerEntities;
    std::vector<GameEntity*> offeredCaptures;
    std::vector<Route> routes;
    unsigned routeQueries = 0;
    std::vector<std::pair<GameEntity*, GameEntity*>> completed;
    std::vector<std::pair<GameEntity*, GameEntity*>> squadMembers;
    std::vector<int> radio;
    std::vector<std::pair<unsigned, GameEntity*>> unitMessages;
    bool hasCampaign = false;
    std::vector<PostEvent> postEvents;
    // The chain: its posts, the current one and whether all are done.
    std::vector<UniPost*> posts;
    UniPost* currentPost = nullptr;
    bool allPostsDone = false;
    unsigned chainRebuilds = 0;
    // The current island (none: hasIsland false).
    bool hasIsland = false;
    int uniPostType = 0;
    std::uint32_t uniPostPurpose = 0;

private:
    void RebuildChain();
};

} // namespace game
