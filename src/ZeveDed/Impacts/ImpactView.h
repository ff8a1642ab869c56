// What the impact manager asks of the game for its view test: the camera
// the player looks through, the world's camera that the controlled entity
// names. The game object implements it.
#pragma once

namespace qlr {
class CameraParams;
}

class ImpactView {
public:
    // False (camera untouched) when there is no controlled entity or no
    // such camera.
    virtual bool GetViewCamera(qlr::CameraParams& camera) const = 0;

protected:
    ~ImpactView() = default;
};
