#include "ZeveDed/Control/FollowTaskMaker.h"

#include <cstring>

#include "ZeveDed/Control/FollowTask.h"

namespace game {

std::unique_ptr<AgentAction> FollowTaskMaker::Create(const char* className) const
{
    if (className && std::strcmp(className, "FollowTask") == 0)
        return std::make_unique<FollowTask>();
    return nullptr;
}

std::unique_ptr<AgentAction> FollowTaskMaker::MakeFollow(ReferenceAnchor* leader) const
{
    return std::make_unique<FollowTask>(leader);
}

} // namespace game
