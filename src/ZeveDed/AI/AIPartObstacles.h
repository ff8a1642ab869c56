// The parts' obstacles in the world's AI: each one an obstacle shape
// registered with the AI's path-finding worker. A part's obstacle is a path
// mesh shape over the first path mesh of the part's model when the model
// has path meshes (an entity shape of the part when that path mesh makes no
// shape), else an entity shape of the part; a shield's bubble is a sphere
// shape; a shield's navigation blocker is an entity shape of the shield,
// which carries the blocker's box. Switching an obstacle on or off sets the
// shape's active flag and tells the worker of its blocking; a move gives
// the shape its new centre. Without the world's AI there are no obstacles.
#pragma once

#include "ZeveDed/Entities/Parts/PartObstacles.h"

class AIPartObstacles : public game::PartObstacles {
public:
    // The world's AI exists. Without its path-finding worker the shapes
    // are made but registered with nothing.
    bool HasGraph() override;
    std::unique_ptr<game::PartObstacle> Add(game::GameEntity& part, const qlr::MeshObject& mesh) override;
    std::unique_ptr<game::PartObstacle> AddSphere(game::GameEntity& part, const qlr::Vector3& centre,
                                                  float radius) override;
    std::unique_ptr<game::PartObstacle> AddBlocker(game::GameEntity& part, const qlr::AAB& box, float first,
                                                   float second) override;
    void Enable(game::PartObstacle& obstacle, bool on) override;
    void Move(game::PartObstacle& obstacle, const qlr::Vector3& position) override;
    void Remove(game::PartObstacle& obstacle) override;
};
