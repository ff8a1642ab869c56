// What the sky's material classes share while they set up a draw: the
// fixed state values, the sky view rows, the view's ambient-light record
// as numbered values, and uploads that keep every register finite.
#pragma once
#include <cmath>

#include "../materials/qlr_matpassutil.h"
#include "materials/qlr_materialhost.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendstate.h"

namespace qlr {
namespace skypass {

constexpr uint DEPTH_OFF = 0;
constexpr uint DEPTH_TEST_NOWRITE = 2;
constexpr uint DEPTH_TEST_WRITE = 3;
constexpr uint DEPTH_LESS_NOWRITE = 8;
constexpr uint CMP_GREATEREQUAL = CMPFUNC_GREATEREQUAL;
// Passes the sky takes no part in: the light and the environment pass.
constexpr ushort LIGHT_AND_ENVIRONMENT_PASSES = 0x40 | 0x80;

inline BlendState AlphaBlend()
{
    return BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA);
}
inline BlendState Additive()
{
    return BlendState(BLEND_ONE, BLENDOP_ADD, BLEND_ONE);
}
inline BlendState SourceAlphaAdd()
{
    return BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_ONE);
}
inline BlendState DestAlphaAdd()
{
    return BlendState(BLEND_DESTALPHA, BLENDOP_ADD, BLEND_ONE);
}

inline Renderer* RendererOf(const MaterialSystem* system)
{
    return system ? static_cast<Renderer*>(system->GetRenderer()) : nullptr;
}

// Consecutive registers from consecutive values (what is not finite goes
// as 0).
inline void SendVSValues(Renderer* r, uint start, const float* values, uint registers)
{
    float rows[16][4];
    if (registers > 16)
        registers = 16;
    for (uint i = 0; i < registers; ++i)
        matpass::Row(rows[i], values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]);
    r->SetVertexShaderConstantF(start, rows[0], registers);
}

inline void SendPSValues(Renderer* r, uint start, const float* values, uint registers)
{
    float rows[8][4];
    if (registers > 8)
        registers = 8;
    for (uint i = 0; i < registers; ++i)
        matpass::Row(rows[i], values[4 * i], values[4 * i + 1], values[4 * i + 2], values[4 * i + 3]);
    r->SetPixelShaderConstantF(start, rows[0], registers);
}

// The view's current ambient-light record as its 17 numbered values:
// flags, direction (1-3), diffuse or sun colour (4-7), specular (8-11),
// ambient (12-15) and the light scale (16). Zeros where the view has none.
struct AmbientRecord {
    float v[17] = {};
};

inline AmbientRecord ReadAmbientRecord(const MaterialHost& host)
{
    AmbientRecord a;
    MaterialSun sun;
    if (host.Sun(&sun)) {
        a.v[1] = sun.direction.x;
        a.v[2] = sun.direction.y;
        a.v[3] = sun.direction.z;
        a.v[16] = sun.intensity;
    }
    MaterialAmbientColors colors;
    if (host.AmbientColors(nullptr, &colors)) {
        const FColor* c[3] = {&colors.diffuse, &colors.specular, &colors.ambient};
        for (uint k = 0; k < 3; ++k) {
            a.v[4 + 4 * k] = c[k]->r;
            a.v[5 + 4 * k] = c[k]->g;
            a.v[6 + 4 * k] = c[k]->b;
            a.v[7 + 4 * k] = c[k]->a;
        }
    }
    return a;
}

// A texture variable's texture, or null.
inline Texture* TextureOf(Material* material, uint index, const MaterialHost* host)
{
    if (!material || !material->GetMaterialClass() || index >= material->GetMaterialClass()->GetNumVariables())
        return nullptr;
    const TextureMap* map = material->GetTextureMap(index, host, nullptr);
    return map ? map->texture : nullptr;
}

// Holds every scalar and integer value the material sets to its variable's
// editor range ("low high step"), after the non-finite ones were repaired;
// answers whether anything changed.
inline bool ClampToEditorRanges(const MaterialClass* cls, Material* material)
{
    bool changed = ClampNonFiniteValues(cls, material);
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        const MaterialVarDef* def = cls->GetVariableDef(i);
        if (!def || !def->m_EditorParams || !material->IsVariableSet(i) || material->IsVariableFromScript(i))
            continue;
        const float low = matpass::NumberAt(def->m_EditorParams, 0, NAN);
        const float high = matpass::NumberAt(def->m_EditorParams, 1, NAN);
        if (!std::isfinite(low) || !std::isfinite(high) || low > high)
            continue;
        if (def->Type() == DVT_FLOAT) {
            const float v = material->GetScalar(i);
            const float held = v < low ? low : (v > high ? high : v);
            if (held != v) {
                material->SetScalar(i, held);
                changed = true;
            }
        } else if (def->Type() == DVT_INT) {
            const int v = material->GetInteger(i);
            const int held = v < int(low) ? int(low) : (v > int(high) ? int(high) : v);
            if (held != v) {
                material->SetInteger(i, held);
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace skypass
} // namespace qlr
