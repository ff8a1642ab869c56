#include "particles/qlr_particlegraph.h"

#include <algorithm>

namespace qlr {

float ParticleGraph::Evaluate(float t) const
{
    const uint n = std::min(count, MAX_KEYS);
    if (n == 0)
        return 0.0f;
    if (n == 2)
        return keys[0][1] + (keys[1][1] - keys[0][1]) * t;
    if (n == 1 || t <= 0.0f)
        return keys[0][1];
    if (t >= 1.0f)
        return keys[n - 1][1];
    // The segment that holds t; past the last key there is none to follow,
    // so the curve keeps the last value up to 1.
    if (t >= keys[n - 1][0])
        return keys[n - 1][1];
    uint i = 0;
    while (i + 1 < n && !(keys[i][0] <= t && t <= keys[i + 1][0]))
        ++i;
    if (i + 1 >= n)
        return 0.0f;
    const float p1 = keys[i][1];
    const float p2 = keys[i + 1][1];
    const float p0 = i > 0 ? keys[i - 1][1] : 2.0f * p1 - p2;
    const float p3 = i + 2 < n ? keys[i + 2][1] : 2.0f * p2 - p1;
    float span = keys[i + 1][0] - keys[i][0];
    if (span == 0.0f)
        span = 1.0f;
    const float u = (t - keys[i][0]) / span;
    return 0.5f * ((-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                   (p2 - p0) * u + 2.0f * p1);
}

float ParticleGraph::Sample(float t) const
{
    // Keys from a file may be no number: such a value counts as 0.
    const float v = Evaluate(t);
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

} // namespace qlr
