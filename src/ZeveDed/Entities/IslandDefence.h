// The island AI's defence of an island whose world was entered: it composes
// the island's forces as force descriptions (UnitRandomizerInstance) and has
// them spawned by force points from the spawners the world offers. The
// island AI implements it; the game chooses the one in use.
#pragma once

#include <string>
#include <vector>

namespace game {

class GameEntity;

class IslandDefence {
public:
    virtual ~IslandDefence() = default;

    // The world of the island (by name) was activated outside a saved
    // game's load; its spawners (the world's spawn points, in the world's
    // order) are what the defence may spawn from.
    virtual void DefendIsland(const std::string& island, const std::vector<GameEntity*>& spawners) = 0;
};

} // namespace game
