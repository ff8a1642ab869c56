// What the island's command centre, slot buildings and universal posts ask
// of the running game beyond the buildings' services: the buildings it
// tracks, its command centre and the script handlers told of one, its first
// player, its world's entity, the entities of the current island's owner,
// the players' units waiting to capture a building, the routes of its
// world's AI, its radio, the client's unit messages to the server and the
// campaign's post events. The game implements it; Get answers the one the
// game's set-up chose.
#pragma once

#include <string>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;

class IslandBuildingGame {
public:
    virtual ~IslandBuildingGame() = default;

    static IslandBuildingGame& Get();
    // The game's set-up (ChooseGameParts).
    static void Choose(IslandBuildingGame* game);

    // A copy of the buildings the game tracks, in its order.
    virtual std::vector<GameEntity*> GetTrackedBuildings() = 0;
    // The game's command centre (null without one).
    virtual GameEntity* GetCommandCenter() = 0;
    // "SetCommandCenter" (centre) on each of the game's script handlers.
    virtual void AnnounceCommandCenter(GameEntity* centre) = 0;
    // The script object of the game's first player (null without one).
    virtual qlr::Instance* GetFirstPlayer() = 0;
    // The entity of the game's world (null without one).
    virtual qlr::Instance* GetWorldEntity() = 0;
    // A copy of the entity list of the current island's owner (empty
    // without a current island or owner).
    virtual std::vector<GameEntity*> GetIslandOwnerEntities() = 0;
    // The building may be captured now: the players offer it to their
    // units that wait to capture it; whether one of them started.
    virtual bool OfferCapture(GameEntity* building) = 0;
    // The names of the routes, in table order, whose first point lies
    // within the horizontal distance of the point.
    virtual std::vector<std::string> FindRoutesNear(const qlr::Vector3& point, float distance) = 0;
    virtual void QueueRadio(int message) = 0;
    // A unit message of the kind for the unit to the server (a client's).
    virtual void SendUnitMessage(unsigned kind, GameEntity* unit) = 0;
    // "OnUniPostEvent" (post, kind, remaining, total); false without a
    // campaign.
    virtual bool RaiseUniPostEvent(GameEntity* post, int kind, int remaining, int total) = 0;
};

} // namespace game
