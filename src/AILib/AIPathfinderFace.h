// The AI's path-finding worker as the AI manager and its objects use it:
// its per-frame step (the dynamic obstacles' changes), the dynamic
// obstacles it is handed and withdrawn, their blocking switches, and its
// stop.
#pragma once

class ObstacleShape;

namespace tideai {

class AIPathfinderFace {
public:
    virtual ~AIPathfinderFace() = default;

    virtual void UpdateObstacles() = 0;
    virtual void AddObstacle(ObstacleShape* shape) = 0;
    virtual void RemoveObstacle(ObstacleShape* shape) = 0;
    // The shape's blocking flag changed.
    virtual void SetObstacleBlocking(ObstacleShape* shape, bool blocking) = 0;
    // Stops the worker's thread and waits for it.
    virtual void Stop() = 0;
};

} // namespace tideai
