// The dynamic cloud layer's parameters of a preset, evaluated into
// SkyDomeLayerDynParams.
#pragma once
#include "world/qlr_skyparamset.h"

namespace qlr {

class QLR_API SkyDParamClouds : public SkyParamSet<SkyDParamClouds, SkyDomeLayerDynParams, 18, 1> {
public:
    using SkyParamSet::operator=;
    // By parameter number.
    static const SkyParamInfo Params[kNumParams];
    static const StatVar RecParams[kNumParams];
};

} // namespace qlr
