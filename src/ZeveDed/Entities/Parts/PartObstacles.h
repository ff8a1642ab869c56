// The AI's navigation graph as the parts see it: a part that stands in the
// way of units puts an obstacle into the graph when its model is set, moves
// it with itself every frame, switches it on and off, and takes it out when
// it goes. The AI implements it; the game's set-up chooses the one in use.
#pragma once

#include <memory>

#include "math/qlr_vector.h"

namespace qlr {
class MeshObject;
}

namespace game {

class GameEntity;

// One obstacle in the graph; the part that made it owns it.
class PartObstacle {
public:
    virtual ~PartObstacle() = default;
};

class PartObstacles {
public:
    virtual ~PartObstacles() = default;

    // The obstacles in use: those the session installed, else those the
    // game's set-up chose.
    static PartObstacles& Get();
    static void Install(PartObstacles* obstacles);
    // The game's set-up (ChooseGameParts).
    static void Choose(PartObstacles* obstacles);

    // Whether the AI and its navigation graph exist.
    virtual bool HasGraph() = 0;
    // A new obstacle in the graph for the part shown by the mesh: from the
    // mesh's first path mesh when it has path meshes, else one for the
    // entity itself. Null without a graph.
    virtual std::unique_ptr<PartObstacle> Add(GameEntity& part, const qlr::MeshObject& mesh) = 0;
    virtual void Enable(PartObstacle& obstacle, bool on) = 0;
    virtual void Move(PartObstacle& obstacle, const qlr::Vector3& position) = 0;
    // The obstacle's registered mark is cleared and the graph lets it go;
    // the part then deletes it.
    virtual void Remove(PartObstacle& obstacle) = 0;
};

} // namespace game
