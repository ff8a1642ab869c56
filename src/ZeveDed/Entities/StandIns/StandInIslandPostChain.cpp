#include "ZeveDed/Entities/StandIns/StandInIslandPostChain.h"

#include <algorithm>

#include "ZeveDed/Entities/Buildings/UniPost.h"

namespace game {

void StandInIslandPostChain::AddPost(GameEntity* entity)
{
    auto* post = dynamic_cast<UniPost*>(entity);
    if (!post || std::find(posts.begin(), posts.end(), post) != posts.end())
        return;
    posts.push_back(post);
    RebuildChain();
}

void StandInIslandPostChain::RemovePost(GameEntity* post)
{
    // A post calls this as it is destroyed: it is compared, never cast.
    const auto same = [post](const UniPost* p) { return static_cast<const GameEntity*>(p) == post; };
    posts.erase(std::remove_if(posts.begin(), posts.end(), same), posts.end());
    if (currentPost && same(currentPost))
        currentPost = nullptr;
    RebuildChain();
}

void StandInIslandPostChain::OnPostCompleted(GameEntity*)
{
    if (allPostsDone)
        return;
    if (CountOpenPosts() == 0) {
        allPostsDone = true;
        currentPost = nullptr;
        return;
    }
    RebuildChain();
}

int StandInIslandPostChain::CountOpenPosts()
{
    return int(std::count_if(posts.begin(), posts.end(), [](UniPost* p) { return !p->IsPurposeComplemented(); }));
}

bool StandInIslandPostChain::GetUniPostType(int& type)
{
    type = uniPostType;
    return hasIsland;
}

bool StandInIslandPostChain::GetUniPostPurpose(std::uint32_t& purpose)
{
    purpose = uniPostPurpose;
    return hasIsland;
}

void StandInIslandPostChain::RebuildChain()
{
    ++chainRebuilds;
    currentPost = nullptr;
    for (UniPost* post : posts) {
        UniPost* next = nullptr;
        for (UniPost* other : posts)
            if (other->GetOrder() == post->GetOrder() + 1) {
                next = other;
                break;
            }
        post->SetNextPost(next);
        // The current post: the open candidate of the lowest order.
        const bool candidate = post->HasPurposeFlags(UniPost::UseActivates | UniPost::DoneWhenBuilt |
                                                     UniPost::DoneWhenDestroyed);
        if (candidate && !post->IsPurposeComplemented() &&
            (!currentPost || post->GetOrder() < currentPost->GetOrder()))
            currentPost = post;
    }
}

} // namespace game
