// A glow: a drawn rhombus around the lightning's direction that flattens
// towards the horizon; it lights the ambient light like a flash.
#pragma once
#include "environment/qlr_skylightningbolt.h"

namespace qlr {

class QLR_API SkyLightningGlow : public SkyLightningBolt {
public:
    SkyLightningGlow(const SkyLightningDesc& desc, SkyDomeRenderer* renderer);
};

} // namespace qlr
