// The AI's path-finding worker as the AI manager and its objects use it:
// its per-frame step (the dynamic obstacles' changes), the dynamic
// obstacles it is handed and withdrawn, their blocking switches, the
// objects that leave the AI, and its stop.
#pragma once

class Object;
class ObstacleShape;

namespace tideai {

class AIPathfinderFace {
public:
    virtual ~AIPathfinderFace() = default;

    virtual void UpdateObstacles() = 0;
    virtual void AddObstacle(ObstacleShape* shape) = 0;
    // -1 when the shape was not handed to it.
    virtual int RemoveObstacle(ObstacleShape* shape) = 0;
    // The shape's blocking flag changed.
    virtual void SetObstacleBlocking(ObstacleShape* shape, bool blocking) = 0;
    // The object leaves the AI: nothing it asked for is built or handed
    // back afterwards, and no search runs with it.
    virtual void ForgetObject(const Object* object) = 0;
    // Stops the worker's thread and waits for it.
    virtual void Stop() = 0;
};

} // namespace tideai
