// Small helpers the material classes share while they set up their passes:
// pass kinds, finite register rows, the renderer of a material system and
// shader picks that tolerate a missing super shader.
#pragma once
#include <cmath>

#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"

namespace qlr {
namespace matpass {

inline bool IsAmbient(PassType pass)
{
    return pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH;
}

inline bool IsDepthLike(PassType pass)
{
    return pass == PASS_DEPTH || pass == PASS_SHADOW || pass == PASS_SHADOWOMNI;
}

// A value for a shader register: what is not a finite number goes as 0.
inline float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

inline void Row(float out[4], float x, float y, float z, float w)
{
    out[0] = Finite(x);
    out[1] = Finite(y);
    out[2] = Finite(z);
    out[3] = Finite(w);
}

inline Renderer* RendererOf(const MaterialSystem* system)
{
    return system ? system->GetRenderer() : nullptr;
}

inline VertexShader* VS(const ISuperShader* s, int a = 0, int b = 0, int c = 0)
{
    return s ? s->GetVShader(a, b, c) : nullptr;
}

inline PixelShader* PS(const ISuperShader* s, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0)
{
    return s ? s->GetPShader(a, b, c, d, e) : nullptr;
}

} // namespace matpass
} // namespace qlr
