// One node of the AI's navigation graph as a door sees it: the record the
// graph's node lookup finds for a world point. Its kind tells what the node
// is (DoorKind for a door's node), and an obstacle attached to it blocks the
// AI's paths through it until it is detached.
#pragma once

namespace game {

class PartObstacle;

class NavNode {
public:
    // The kind of a door's node.
    static constexpr int DoorKind = 2;

    virtual ~NavNode() = default;

    virtual int GetKind() const = 0;
    virtual void AttachObstacle(PartObstacle& obstacle) = 0;
    virtual void DetachObstacle(PartObstacle& obstacle) = 0;
};

} // namespace game
