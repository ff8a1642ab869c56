// What the island's buildings ask of the running game, answered by the game
// object: the buildings it tracks, its command centre and the announcement
// of one to its tactics objects, its first player, its action world's
// entity, the entities of the current island's owner, the capture offered
// to the players' waiting units, its radio, the client's unit messages to
// the server and the campaign's "OnUniPostEvent"; the routes near a point
// are the world AI's route table's. Without a game the answers are the
// empty ones and nothing happens.
#pragma once

#include "ZeveDed/Entities/IslandBuildingGame.h"

class SessionIslandBuildingGame : public game::IslandBuildingGame {
public:
    std::vector<game::GameEntity*> GetTrackedBuildings() override;
    game::GameEntity* GetCommandCenter() override;
    void AnnounceCommandCenter(game::GameEntity* centre) override;
    qlr::Instance* GetFirstPlayer() override;
    // Null without an action world or its entity.
    qlr::Instance* GetWorldEntity() override;
    std::vector<game::GameEntity*> GetIslandOwnerEntities() override;
    // Each player in list order until one of its units starts.
    bool OfferCapture(game::GameEntity* building) override;
    // The world AI's routes in table order whose first node lies within the
    // horizontal distance; none without the world's AI.
    std::vector<std::string> FindRoutesNear(const qlr::Vector3& point, float distance) override;
    // The game's radio queues the message (once while it waits).
    void QueueRadio(int message) override;
    void SendUnitMessage(unsigned kind, game::GameEntity* unit) override;
    bool RaiseUniPostEvent(game::GameEntity* post, int kind, int remaining, int total) override;
};
