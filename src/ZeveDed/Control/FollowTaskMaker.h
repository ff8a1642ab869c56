// The controls' unit actions as the entities' layer makes them: the follow
// task, by its class name for a save's reader and for an order to follow
// (assist) a leader. The game's set-up chooses it (ChooseGameParts).
#pragma once

#include "ZeveDed/Entities/Actions/HigherActionMaker.h"

namespace game {

class FollowTaskMaker : public HigherActionMaker {
public:
    std::unique_ptr<AgentAction> Create(const char* className) const override;
    std::unique_ptr<AgentAction> MakeFollow(ReferenceAnchor* leader) const override;
};

} // namespace game
