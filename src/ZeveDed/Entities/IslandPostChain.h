// The environment manager's chain of the island's universal posts, with the
// current island's post type and purpose, as the posts ask it. Get answers
// the one the game's set-up chose.
#pragma once

#include <cstdint>

namespace game {

class GameEntity;

class IslandPostChain {
public:
    virtual ~IslandPostChain() = default;

    static IslandPostChain& Get();
    // The game's set-up (ChooseGameParts).
    static void Choose(IslandPostChain* chain);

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
