// The light side of the interaction nodes that join lights and visual-object
// instances (resources/qlr_lightinteraction.h).
#pragma once
#include "qlr_api.h"

namespace qlr {

// A light as its interaction nodes name it. The world's static light
// (world/qlr_light.h) is the one class that implements it; StaticLight::From
// gives it back.
class QLR_API InteractionLight {
protected:
    InteractionLight() = default;
    InteractionLight(const InteractionLight&) = default;
    InteractionLight& operator=(const InteractionLight&) = default;
    ~InteractionLight() = default;
};

} // namespace qlr
