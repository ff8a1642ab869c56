// What a steering behaviour asks of a movement state for one frame: a
// velocity, a heading change and a pitch change, each with a flag that says
// whether it is meant.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

struct SteeringOutput {
    static constexpr std::uint8_t kLinear = 0x01;
    static constexpr std::uint8_t kAngular = 0x02;
    static constexpr std::uint8_t kPitch = 0x04;

    // A velocity.
    qlr::Vector3 linear = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // A heading change (radians).
    float angular = 0.0f;
    // A pitch change (radians).
    float pitch = 0.0f;
    // A new output means all three; behaviours clear what they do not drive.
    std::uint8_t flags = kLinear | kAngular | kPitch;

    bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
    void Clear(std::uint8_t flag) { flags = static_cast<std::uint8_t>(flags & ~flag); }
};
