// The sky colour parameters of a preset: sky colour, fog, global light,
// planets, stars and ocean tint, evaluated into SkyDomeParameters.
#pragma once
#include "world/qlr_skyparamset.h"

namespace qlr {

class QLR_API SkyDParamColor : public SkyParamSet<SkyDParamColor, SkyDomeParameters, 31, 10> {
public:
    using SkyParamSet::operator=;
    // By parameter number.
    static const SkyParamInfo Params[kNumParams];
    static const StatVar RecParams[kNumParams];
};

} // namespace qlr
