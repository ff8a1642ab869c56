// The AI's navigation graph's node lookup as the doors use it: the node
// record at a world point, and the entity obstacle a locked door attaches
// to its node. The AI implements it; the game's set-up chooses the one in
// use.
#pragma once

#include <memory>

#include "math/qlr_vector.h"

namespace game {

class GameEntity;
class NavNode;
class PartObstacle;

class NavNodeLookup {
public:
    virtual ~NavNodeLookup() = default;

    // The lookup in use: the one the session installed, else the one the
    // game's set-up chose.
    static NavNodeLookup& Get();
    static void Install(NavNodeLookup* lookup);
    // The game's set-up (ChooseGameParts).
    static void Choose(NavNodeLookup* lookup);

    // The node found at the point; null where the graph has none (or
    // there is no graph).
    virtual NavNode* GetAt(const qlr::Vector3& point) = 0;
    // A new obstacle that stands for the entity in the graph.
    virtual std::unique_ptr<PartObstacle> NewEntityObstacle(GameEntity& entity) = 0;
};

} // namespace game
