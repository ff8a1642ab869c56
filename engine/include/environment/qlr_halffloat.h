// 16-bit halves of 32-bit floats as the ocean's textures store them: the
// mantissa bits that do not fit are cut off, not rounded; a value too small
// for a denormal half becomes +0 whatever its sign; a value too large
// becomes an infinity of its sign; a NaN stays a NaN.
#pragma once
#include <cstdint>

#include "qlr_api.h"

namespace qlr {

QLR_API uint16_t FloatToHalf(float value);

} // namespace qlr
