// The characters' services until the sound system, player controller,
// impact manager and achievements take them: what the characters ask is
// noted in order, a burning effect is a counted token, and the player's
// input is the test's to set. The game wraps it so that the controls
// module's controller answers the axes, walk state and look input; the
// pause and look sensitivity stay this one's, and all of the input while
// no controls module exists.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"

namespace game {

class StandInCharacterServices : public CharacterServices {
public:
    void PlayFootstep(GameEntity*, const char* surfaceName) override { footsteps.push_back(surfaceName); }
    void SetViewTarget(GameEntity* unit) override { viewTarget = unit; }
    void SpawnWaterSplash(const qlr::Vector3& point) override { splashes.push_back(point); }
    qlr::Entity* MakeBurnEffect(GameEntity*, int particleRow) override;
    void UpdateBurnEffect(qlr::Entity*) override { ++burnUpdates; }
    void RemoveBurnEffect(qlr::Entity*) override { ++burnRemoved; }
    void RaiseRoadKill() override { ++roadKills; }
    PlayerInput GetPlayerInput(GameEntity*, bool) override { return input; }
    // Noted, and handed to the heads-up display's panel as the motion.
    void SetHUDAngles(float yaw, float pitch, float roll) override;
    void Reset() { *this = StandInCharacterServices(); }

    std::vector<std::string> footsteps;
    GameEntity* viewTarget = nullptr;
    std::vector<qlr::Vector3> splashes;
    int burnMade = 0;
    int burnUpdates = 0;
    int burnRemoved = 0;
    int roadKills = 0;
    PlayerInput input;
    std::vector<qlr::Vector3> hudAngles;
};

} // namespace game
