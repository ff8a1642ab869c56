// Stand-ins of the instance classes whose empty objects the resource
// manager's item factories create: the placed copies of sprites and particle
// effects. Their real classes belong to the particle subsystem; until it
// exists these carry only the type ids and names over the real visual-object
// instance, so that the factories can be registered and used.
#pragma once
#include "resources/qlr_vobject.h"

namespace qlr {

// Stand-in: an instance of a sprite.
class QLR_API VSpriteInstance : public VObjectInstance {
    QLR_TYPE_INFO(VSpriteInstance, VObjectInstance, TYPEID_VSPRITEINSTANCE)
};

// Stand-in: an instance of a particle effect.
class QLR_API ParticleEffectInstance : public VObjectInstance {
    QLR_TYPE_INFO(ParticleEffectInstance, VObjectInstance, TYPEID_PARTICLEEFFECTINSTANCE)
};

} // namespace qlr
