// Where a scene hears from: position, front and top directions and velocity
// in engine axes, and the listener's cone.
#pragma once
#include "math/qlr_vector.h"
#include "sound/qlr_xsoundcone.h"

namespace qlr {

struct ListenerParameters {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 front{1.0f, 0.0f, 0.0f};
    Vector3 top{0.0f, 0.0f, 1.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    XSoundCone cone{2.6179938f, 5.7595868f, 1.0f, 0.75f, 0.0f, 0.25f, 0.708f, 1.0f};
};

} // namespace qlr
