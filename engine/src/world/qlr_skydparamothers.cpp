#include "world/qlr_skydparamothers.h"

namespace qlr {

const SkyParamInfo SkyDParamOthers::Params[kNumParams] = {
    {"SSAO", SkyDomeOtherParams::SSAO, false, false},
    {"SGColorize", SkyDomeOtherParams::SGColorize, true, false},
    {"SGHighlights", SkyDomeOtherParams::SGHighlights, true, false},
    {"SGMidtones", SkyDomeOtherParams::SGMidtones, true, false},
    {"SGShadows", SkyDomeOtherParams::SGShadows, true, false},
    {"SGBleach", SkyDomeOtherParams::SGBleach, false, false},
};

const StatVar SkyDParamOthers::RecParams[kNumParams] = {
    {1.0f, 0.0f}, // SSAO
    {0.0f, 0.0f}, // SGColorize
    {0.0f, 0.0f}, // SGHighlights
    {0.0f, 0.0f}, // SGMidtones
    {0.0f, 0.0f}, // SGShadows
    {1.0f, 0.0f}, // SGBleach
};

} // namespace qlr
