// A flash: lightning that only lights the sky's ambient light.
#pragma once
#include "environment/qlr_skylightning.h"

namespace qlr {

class QLR_API SkyLightningFlash : public SkyLightning {
public:
    SkyLightningFlash(const SkyLightningDesc& desc, SkyDomeRenderer* renderer) : SkyLightning(desc, renderer) {}
    void UpdateFade() override { ComputeFade(); }
};

} // namespace qlr
