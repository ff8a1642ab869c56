// The AI's forces of the loaded island as the island memory counts them:
// each force group with its name, its nominal strength and the entities of
// the objects its handlers hold now. The island AI implements it; the game
// chooses the one in use.
#pragma once

#include <string>
#include <vector>

namespace game {

class GameEntity;

class IslandForces {
public:
    struct Group {
        std::string name;
        float nominalStrength = 0.0f;
        std::vector<GameEntity*> members;
    };

    virtual ~IslandForces() = default;

    // The groups of the loaded island, in the order they were formed.
    virtual std::vector<Group> GetGroups() = 0;
    // The island's world goes, and its forces with it.
    virtual void Clear() = 0;
};

} // namespace game
