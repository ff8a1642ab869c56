// The deployed units' hand-over until the unit production's orders and the
// island defence's squads take it: each call is noted in order.
#pragma once

#include <utility>
#include <vector>

#include "ZeveDed/Entities/DeployedUnitHandOver.h"

namespace game {

class StandInDeployedUnitHandOver : public DeployedUnitHandOver {
public:
    void CompleteDeployed(GameEntity* building, GameEntity* unit) override { completed.push_back({building, unit}); }
    void AddSquadMember(GameEntity* parent, GameEntity* unit) override { squadMembers.push_back({parent, unit}); }

    std::vector<std::pair<GameEntity*, GameEntity*>> completed;
    std::vector<std::pair<GameEntity*, GameEntity*>> squadMembers;
};

} // namespace game
