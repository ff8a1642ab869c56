// Where a unit a slot building deployed goes on to: the unit production
// completes the unit it ordered from the building, and the island defence's
// squad learns of a new member. Get answers the one the game's set-up chose.
#pragma once

namespace game {

class GameEntity;

class DeployedUnitHandOver {
public:
    virtual ~DeployedUnitHandOver() = default;

    static DeployedUnitHandOver& Get();
    // The game's set-up (ChooseGameParts).
    static void Choose(DeployedUnitHandOver* handOver);

    virtual void CompleteDeployed(GameEntity* building, GameEntity* unit) = 0;
    virtual void AddSquadMember(GameEntity* parent, GameEntity* unit) = 0;
};

} // namespace game
