#include "particles/qlr_lumhistory.h"

#include <algorithm>

namespace qlr {

void LumHistory::Push(float x, double sliceMs)
{
    latest = x;
    if (!full && (index == 1 || index == 2))
        samples[index - 1] = x;
    samples[index] = x;
    if (++index == SAMPLES) {
        index = 0;
        full = 1;
    }
    const uint n = Count();
    float sum = 0.0f;
    for (uint i = 0; i < n; ++i)
        sum += samples[i];
    average = sum / static_cast<float>(n);
    if (IsWarmingUp())
        smoothed = average;
    const float step = static_cast<float>(speed * sliceMs * 0.001);
    if (average > smoothed)
        smoothed = std::min(smoothed + step, average);
    else
        smoothed = std::max(smoothed - step, average);
}

} // namespace qlr
