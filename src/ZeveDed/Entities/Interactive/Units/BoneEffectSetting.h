// One effect setting of a visual object's preload entry: the particle row
// it plays on a skeleton bone, the bone's name (a node whose name contains
// it carries the effect), and, for a damage setting (own id -1), the health
// below which the unit burns and below which it smokes.
#pragma once

#include <string>

namespace game {

struct BoneEffectSetting {
    int id = -1;
    int particle = 0;
    std::string bone;
    float fireThreshold = 0.0f;
    float smokeThreshold = 0.0f;
};

} // namespace game
