// The post-processing parameters of a preset (ambient-occlusion intensity
// and the smart-gamma colour grading), evaluated into SkyDomeOtherParams.
#pragma once
#include "world/qlr_skyparamset.h"

namespace qlr {

class QLR_API SkyDParamOthers : public SkyParamSet<SkyDParamOthers, SkyDomeOtherParams, 2, 4> {
public:
    using SkyParamSet::operator=;
    // By parameter number.
    static const SkyParamInfo Params[kNumParams];
    static const StatVar RecParams[kNumParams];
};

} // namespace qlr
