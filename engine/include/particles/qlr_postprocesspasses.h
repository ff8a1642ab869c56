// The steps the post-process effects build their full-screen passes from.
#pragma once

#include "qlr_api.h"

namespace qlr {

// The nine Gaussian weights of taps -4..4 around `offset` with the deviation
// given, normalised to sum 1.
QLR_API void ComputeGaussWeights9(float weights[9], float offset, float deviation);

} // namespace qlr
