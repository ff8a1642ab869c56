// One camera shake a unit feeds to the game's camera: how long it has run
// and lasts, its power and speed, the strength of the screen colourisation
// and of the chroma effect, the vector the camera keeps for it, its
// priority (one entry per priority) and whether it still runs (the camera
// clears it once the time has run out).
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace game {

struct ShakeEntry {
    float elapsed = 0.0f;
    float time = 0.0f;
    float power = 0.0f;
    float speed = 0.0f;
    float blood = 0.0f;
    float chroma = 0.0f;
    // The phase of the swing, radians.
    float phase = 0.0f;
    qlr::Vector3 offset = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::int32_t priority = 0;
    bool active = true;
};

} // namespace game
