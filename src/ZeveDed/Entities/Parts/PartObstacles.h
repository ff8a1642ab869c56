// The AI's navigation graph as the parts see it: a part that stands in the
// way of units puts an obstacle into the graph when its model is set, moves
// it with itself every frame, switches it on and off, and takes it out when
// it goes. A shield bubble on a building stands in the way as a sphere for
// the AI and as a blocker of the navigation. The AI implements it; the
// game's set-up chooses the one in use.
#pragma once

#include <memory>

#include "math/qlr_vector.h"

namespace qlr {
class AAB;
class MeshObject;
} // namespace qlr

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
    // A spherical obstacle of the AI for the part (centre, radius); null
    // without a graph. The part enables it.
    virtual std::unique_ptr<PartObstacle> AddSphere(GameEntity& part, const qlr::Vector3& centre, float radius) = 0;
    // A navigation blocker made from the box (world coordinates) with the
    // two values of its kind, bound to the part and added to the
    // navigation; null without a graph.
    virtual std::unique_ptr<PartObstacle> AddBlocker(GameEntity& part, const qlr::AAB& box, float first,
                                                     float second) = 0;
    virtual void Enable(PartObstacle& obstacle, bool on) = 0;
    virtual void Move(PartObstacle& obstacle, const qlr::Vector3& position) = 0;
    // The obstacle's registered mark is cleared and the graph lets it go;
    // the part then deletes it.
    virtual void Remove(PartObstacle& obstacle) = 0;
};

} // namespace game
