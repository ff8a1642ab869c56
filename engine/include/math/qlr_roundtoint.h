// Rounding a float to the nearest integer in the processor's current
// rounding mode (halves go to the even neighbour by default).
#pragma once
#include <cmath>

namespace qlr {

inline int RoundToInt(float value)
{
    return static_cast<int>(std::lrintf(value));
}

} // namespace qlr
