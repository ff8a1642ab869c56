// The island buildings' services as the game object answers them: the
// buildings it tracks, its command centre and the announcement of one to its
// tactics objects, its first player, its action world's entity, the
// entities of the current island's owner, the capture offered to the
// players' waiting units, its radio, the client's unit messages to the
// server and the campaign's "OnUniPostEvent"; the routes near a point are
// the world AI's route table's. The unit production, the squads and the
// environment manager's post chain are asked of the services it was made
// with until those parts land.
#pragma once

#include <memory>

#include "ZeveDed/Entities/IslandBuildingServices.h"

class CGame;

class SessionIslandBuildingServices : public game::IslandBuildingServices {
public:
    // rest answers what is not the game object's own.
    SessionIslandBuildingServices(CGame& game, std::unique_ptr<game::IslandBuildingServices> rest);
    ~SessionIslandBuildingServices() override;

    std::vector<game::GameEntity*> GetTrackedBuildings() override;
    game::GameEntity* GetCommandCenter() override;
    void AnnounceCommandCenter(game::GameEntity* centre) override;
    qlr::Instance* GetFirstPlayer() override;
    std::vector<game::GameEntity*> GetIslandOwnerEntities() override;
    // Each player in list order until one of its units starts.
    bool OfferCapture(game::GameEntity* building) override;
    void SendUnitMessage(unsigned kind, game::GameEntity* unit) override;
    bool RaiseUniPostEvent(game::GameEntity* post, int kind, int remaining, int total) override;

    // Null without an action world or its entity.
    qlr::Instance* GetWorldEntity() override;
    // The world AI's routes in table order whose first node lies within the
    // horizontal distance; none without the world's AI.
    std::vector<std::string> FindRoutesNear(const qlr::Vector3& point, float distance) override;
    void CompleteDeployed(game::GameEntity* building, game::GameEntity* unit) override
    {
        m_rest->CompleteDeployed(building, unit);
    }
    void AddSquadMember(game::GameEntity* parent, game::GameEntity* unit) override
    {
        m_rest->AddSquadMember(parent, unit);
    }
    // The game's radio queues the message (once while it waits).
    void QueueRadio(int message) override;
    void AddPost(game::GameEntity* post) override { m_rest->AddPost(post); }
    void RemovePost(game::GameEntity* post) override { m_rest->RemovePost(post); }
    void OnPostCompleted(game::GameEntity* post) override { m_rest->OnPostCompleted(post); }
    int CountOpenPosts() override { return m_rest->CountOpenPosts(); }
    int CountPosts() override { return m_rest->CountPosts(); }
    bool GetUniPostType(int& type) override { return m_rest->GetUniPostType(type); }
    bool GetUniPostPurpose(std::uint32_t& purpose) override { return m_rest->GetUniPostPurpose(purpose); }

private:
    CGame& m_game;
    std::unique_ptr<game::IslandBuildingServices> m_rest;
};
