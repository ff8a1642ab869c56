// A distance test without the square root: for any square s (a NaN
// included), t > sqrt(s) holds exactly when s < RootBound(t), the rounded
// float root being monotonic. The bound is found once per threshold.
#pragma once
#include <cmath>
#include <limits>

namespace qlr {

// The least float whose rounded square root is not below t (0 when no
// square passes: t not above 0 or not a number).
inline float RootBound(float t)
{
    if (!(t > 0.0f))
        return 0.0f;
    float s = t * t;
    while (s > 0.0f && std::sqrt(std::nextafter(s, 0.0f)) >= t)
        s = std::nextafter(s, 0.0f);
    while (std::sqrt(s) < t)
        s = std::nextafter(s, std::numeric_limits<float>::infinity());
    return s;
}

} // namespace qlr
