// One arrow of the damage indicator: free, flaring up or fading out, with
// its fade 0..1, its image and the bearing it points along in degrees.
#pragma once

#include <cstdint>

namespace qlr {
class ImageWidget;
}

struct HudDamageMark {
    enum State : std::uint32_t { FREE = 0, FLARING = 1, FADING = 2 };

    std::uint32_t state = FREE;
    float fade = 0.0f;
    qlr::ImageWidget* widget = nullptr;
    float angle = 0.0f;
};
