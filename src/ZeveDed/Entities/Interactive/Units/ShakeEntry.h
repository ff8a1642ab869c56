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

    // Shakes are kept by their priority as an unsigned key: a priority of
    // -1 (0xFFFFFFFF) comes after every other.
    bool IsAbove(const ShakeEntry& other) const
    {
        return static_cast<std::uint32_t>(priority) > static_cast<std::uint32_t>(other.priority);
    }
    struct KeyOrder {
        bool operator()(std::int32_t a, std::int32_t b) const
        {
            return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
        }
    };
};

} // namespace game
