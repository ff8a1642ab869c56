// What the island's command centre, slot buildings and universal posts ask
// of the game beyond the buildings' services: the game object's tracked
// buildings, its command centre and its script handlers, its first player,
// the world entity, the entities of the current island's owner, the
// players' units waiting to capture a building, the AI's
// route table, the unit production, the island defence's squads, the radio,
// the client's unit messages, the campaign, and the environment manager's
// chain of universal posts with the current island's post type and purpose.
// The game implements it; Get answers the one chosen for the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;

class IslandBuildingServices {
public:
    virtual ~IslandBuildingServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static IslandBuildingServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(IslandBuildingServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(IslandBuildingServices* services);

    // ---- the game object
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

    // ---- the AI, the unit production and the radio
    // The names of the routes, in table order, whose first point lies
    // within the horizontal distance of the point.
    virtual std::vector<std::string> FindRoutesNear(const qlr::Vector3& point, float distance) = 0;
    // The unit production completes the unit it ordered from the building.
    virtual void CompleteDeployed(GameEntity* building, GameEntity* unit) = 0;
    // The island defence's squad learns of a new member.
    virtual void AddSquadMember(GameEntity* parent, GameEntity* unit) = 0;
    virtual void QueueRadio(int message) = 0;
    // A unit message of the kind for the unit to the server (a client's).
    virtual void SendUnitMessage(unsigned kind, GameEntity* unit) = 0;

    // ---- the campaign
    // "OnUniPostEvent" (post, kind, remaining, total); false without a
    // campaign.
    virtual bool RaiseUniPostEvent(GameEntity* post, int kind, int remaining, int total) = 0;

    // ---- the environment manager's chain of universal posts
    // The post (a universal post; any other entity is ignored) joins the
    // list once; the chain is rebuilt.
    virtual void AddPost(GameEntity* post) = 0;
    virtual void RemovePost(GameEntity* post) = 0;
    // A post was completed: the chain is evaluated again.
    virtual void OnPostCompleted(GameEntity* post) = 0;
    // The posts not yet complemented, and all posts of the list.
    virtual int CountOpenPosts() = 0;
    virtual int CountPosts() = 0;
    // The current island's post type and purpose; false without a current
    // island.
    virtual bool GetUniPostType(int& type) = 0;
    virtual bool GetUniPostPurpose(std::uint32_t& purpose) = 0;
};

} // namespace game
