// One effect setting of a visual object's preload entry: its own id (-1
// marks a damage setting) and the particle it shows on a skeleton bone.
// The particle part is kept as a damage-particle definition: the preload
// entry's key and the setting's index within it, the bone's name (a node
// whose name contains it carries the effect), the fire and smoke particle
// rows and the health below which the unit burns and below which it
// smokes.
#pragma once

#include "ZeveDed/Shell/DamageParticleServices.h"

namespace game {

struct BoneEffectSetting {
    int id = -1;
    DamageParticleDefinition particle;
};

} // namespace game
