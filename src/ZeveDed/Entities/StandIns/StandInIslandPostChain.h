// The chain of the island's universal posts until the environment manager
// and the current island take it, kept as the environment manager keeps
// it: the posts in the order they joined, each linked to the post whose
// order is one higher; the current post is the open candidate of the
// lowest order. The current island's post type and purpose answer from
// their fields (none: hasIsland false).
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/IslandPostChain.h"

namespace game {

class UniPost;

class StandInIslandPostChain : public IslandPostChain {
public:
    void AddPost(GameEntity* post) override;
    void RemovePost(GameEntity* post) override;
    void OnPostCompleted(GameEntity* post) override;
    int CountOpenPosts() override;
    int CountPosts() override { return int(posts.size()); }
    bool GetUniPostType(int& type) override;
    bool GetUniPostPurpose(std::uint32_t& purpose) override;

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
