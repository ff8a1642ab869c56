// What the impact manager asks of the game for its view test and its
// sounds: the camera the player looks through, the world's camera that the
// controlled entity names, and where that entity stands. The game object
// implements it.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class CameraParams;
}

class ImpactView {
public:
    // False (camera untouched) when there is no controlled entity or no
    // such camera.
    virtual bool GetViewCamera(qlr::CameraParams& camera) const = 0;
    // The controlled entity's position; false (position untouched) when
    // there is no controlled entity. A view that knows no entity has none.
    virtual bool GetControlledPosition(qlr::Vector3& /*position*/) const { return false; }

protected:
    ~ImpactView() = default;
};
