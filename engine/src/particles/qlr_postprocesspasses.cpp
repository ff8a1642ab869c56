#include "particles/qlr_postprocesspasses.h"

#include <cmath>

namespace qlr {

void ComputeGaussWeights9(float weights[9], float offset, float deviation)
{
    const float twoSigma2 = 2.0f * deviation * deviation;
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i) {
        const float x = static_cast<float>(i - 4) - offset;
        weights[i] = twoSigma2 > 0.0f ? std::exp(-x * x / twoSigma2) : (x == 0.0f ? 1.0f : 0.0f);
        sum += weights[i];
    }
    if (sum > 0.0f) {
        for (int i = 0; i < 9; ++i)
            weights[i] /= sum;
    }
}

} // namespace qlr
