// Small helpers the material classes share while they set up their passes:
// pass kinds, finite register rows and their upload, a texture bound with
// its sampler states, the light of a light pass, flags a material's
// booleans switch, the mesh vertex layouts, the renderer of a material
// system and shader picks that tolerate a missing super shader.
#pragma once
#include <cmath>
#include <cstdlib>

#include "materials/qlr_material.h"
#include "materials/qlr_materialhost.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_vertexdeclaration.h"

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

inline IRenderer* RendererOf(const MaterialSystem* system)
{
    return system ? system->GetRenderer() : nullptr;
}

// The light of a light pass; false, with the "none" light, when the pass
// has none.
inline bool PassLight(const MaterialHost& world, const void* passData, MaterialLightParams* light)
{
    if (passData && world.PassLight(passData, light))
        return true;
    *light = MaterialLightParams();
    return false;
}

// What the pass's light adds to it (the "none" extras without a light),
// with its projected texture bound on sampler 4: wrapped in all three
// directions and filtered by the material system's projected-texture slot.
inline MaterialLightExtras BindLightExtras(Renderer* r, const MaterialSystem* system, const MaterialHost& world,
                                           const void* passData, bool hasLight)
{
    MaterialLightExtras extras;
    if (!(hasLight && world.LightExtras(passData, &extras)))
        extras = MaterialLightExtras();
    if (extras.projected) {
        r->SetTexture(4, extras.projected);
        r->SetSamplerAddressState(4, SAMPLERADDRESS_WRAP3);
        SamplerFilterState filter;
        filter.m_iValue = system->GetFilterWord(FILTERSLOT_PROJECTED);
        r->SetSamplerFilterState(4, r->CreateSamplerFilterState(filter));
    }
    return extras;
}

// A boolean variable the material sets switches a flag on or off; unset,
// it leaves the flag as it is.
inline void FlagFromBoolean(Material* material, uint index, uint flag)
{
    if (!material->IsVariableSet(index))
        return;
    if (material->GetBoolean(index))
        material->SetFlags(flag);
    else
        material->ClearFlags(flag);
}

// The start of a mesh vertex on stream 0: its position, then for a skinned
// mesh its blend weights and indices, each of `skinType`.
inline void AppendPosition(VertexDeclaration& d, bool skinned, VertexDeclDataType skinType = DECLTYPE_D3DCOLOR)
{
    d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    if (skinned) {
        d.Append(0, skinType, DECLUSAGE_BLENDWEIGHT, 0);
        d.Append(0, skinType, DECLUSAGE_BLENDINDICES, 0);
    }
}

// The normal, tangent and binormal of a mesh vertex, four normalised bytes
// each.
inline void AppendTangentFrame(VertexDeclaration& d)
{
    d.Append(0, DECLTYPE_UBYTE4N, DECLUSAGE_NORMAL, 0);
    d.Append(0, DECLTYPE_UBYTE4N, DECLUSAGE_TANGENT, 0);
    d.Append(0, DECLTYPE_UBYTE4N, DECLUSAGE_BINORMAL, 0);
}

// Ends the declaration and makes it on the renderer.
inline uint MakeDeclaration(Renderer* r, VertexDeclaration& d)
{
    d.End();
    return r->CreateVertexDeclaration(d);
}

inline VertexShader* VS(const ISuperShader* s, int a = 0, int b = 0, int c = 0)
{
    return s ? s->GetVShader(a, b, c) : nullptr;
}

inline PixelShader* PS(const ISuperShader* s, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0)
{
    return s ? s->GetPShader(a, b, c, d, e) : nullptr;
}

// The i-th blank-separated number of a text, or `fallback` when the text
// is null or has fewer numbers.
inline float NumberAt(const char* text, uint i, float fallback)
{
    if (!text)
        return fallback;
    const char* p = text;
    for (uint k = 0;; ++k) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p)
            return fallback;
        if (k == i)
            return v;
        p = end;
    }
}

// A non-finite value replaced: NaN by the default, infinities by the end of
// the range ("low high") on their side, or by the default without one.
inline float RepairedValue(float v, float def, const char* range)
{
    if (v != v)
        return def;
    return NumberAt(range, v > 0 ? 1 : 0, def);
}

} // namespace matpass
} // namespace qlr
