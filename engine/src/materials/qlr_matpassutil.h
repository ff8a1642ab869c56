// Small helpers the material classes share while they set up their passes:
// pass kinds, finite register rows and their upload, a texture bound with
// its sampler states, the renderer of a material system and shader picks
// that tolerate a missing super shader.
#pragma once
#include <cmath>

#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_renderer.h"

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

// Up to four vertex-shader registers from rows (what is not finite goes
// as 0).
inline void SendVSRows(Renderer* r, uint start, const Vector4* rows, uint count)
{
    float data[4][4];
    if (count > 4)
        count = 4;
    for (uint i = 0; i < count; ++i)
        Row(data[i], rows[i].x, rows[i].y, rows[i].z, rows[i].w);
    r->SetVertexShaderConstantF(start, data[0], count);
}

// One register of four values (what is not finite goes as 0).
inline void SendVS(Renderer* r, uint start, float x, float y, float z, float w)
{
    float row[4];
    Row(row, x, y, z, w);
    r->SetVertexShaderConstantF(start, row, 1);
}

inline void SendPS(Renderer* r, uint start, float x, float y, float z, float w)
{
    float row[4];
    Row(row, x, y, z, w);
    r->SetPixelShaderConstantF(start, row, 1);
}

// A texture on a sampler with its address and filter states.
inline void Bind(Renderer* r, uint sampler, Texture* texture, uint address, uint filter)
{
    r->SetTexture(sampler, texture);
    r->SetSamplerAddressState(sampler, address);
    r->SetSamplerFilterState(sampler, filter);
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
