// Shader constants of the post-process passes: rows of four floats sent to
// the current renderer, what is not a finite number going as 0, so a
// material value of any size never reaches a shader as a non-number.
#pragma once

#include "qlr_api.h"

namespace qlr {

QLR_API void SendFiniteVS(uint reg, const float (*rows)[4], uint count);
QLR_API void SendFinitePS(uint reg, const float (*rows)[4], uint count);
// One row.
QLR_API void SendFiniteVS(uint reg, float x, float y, float z, float w);
QLR_API void SendFinitePS(uint reg, float x, float y, float z, float w);

} // namespace qlr
