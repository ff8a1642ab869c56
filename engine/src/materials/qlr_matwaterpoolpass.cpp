// "WaterPool": what one water material sets for a pass: its wind-driven
// movement (advanced once per pipeline frame), its textures, the waves,
// the constants of its variables, of the sky's light, of the object's
// ambient light or the pass's light and of the terrain it lies on, and the
// shaders of the current quality level.
#include "materials/qlr_matwaterpool.h"

#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

namespace {

constexpr uint MESH_SECOND_UV = 0x100;
constexpr uint LIGHT_SPOT = 3;
constexpr float HALF_PI = 1.5707963705062866f;

// 1 / v, or 1 when v lies within 0.1 of 0.
float GuardedReciprocal(float v)
{
    return std::fabs(v) < 0.1f ? 1.0f : 1.0f / v;
}

// a / b, 0 for a divisor of 0.
float Ratio(float a, float b)
{
    return b != 0.0f ? a / b : 0.0f;
}

void SendRow(Renderer* r, bool pixel, uint reg, float x, float y, float z, float w)
{
    float row[4];
    Row(row, x, y, z, w);
    if (pixel)
        r->SetPixelShaderConstantF(reg, row, 1);
    else
        r->SetVertexShaderConstantF(reg, row, 1);
}

void SendBool(Renderer* r, uint reg, bool value)
{
    const int v = value ? 1 : 0;
    r->SetPixelShaderConstantB(reg, &v, 1);
}

} // namespace

uint MatWaterPool::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;

    // 1. The declaration of the mesh format.
    const int tc2 = material->IsCreationFlagSet(MESH_SECOND_UV) ? 1 : 0;
    r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_TWO_UV : DECL_ONE_UV]);

    // 2. The texture-coordinate matrix.
    Vector4 tc[4];
    if (material->GetNumDeformFuncs() && material->GetTCMatrix(tc)) {
        float rows[4][4];
        for (uint i = 0; i < 4; ++i)
            Row(rows[i], tc[i].x, tc[i].y, tc[i].z, tc[i].w);
        r->SetVertexShaderConstantF(6, rows[0], 4);
        r->SetVertexShaderConstantB(0, true);
    } else {
        r->SetVertexShaderConstantB(0, false);
    }

    // 3. The wind moves the water once per pipeline frame, whichever
    // objects share the material.
    const float T = float(world.ElapsedTime());
    Vector4 move = material->GetVector(MV_TEMP_MOVE);
    const uint frame = world.FrameCount();
    if (uint(material->GetInteger(MV_TEMP_LASTFRAME)) != frame) {
        float power = 0.0f;
        Vector3 direction(0.0f, 0.0f, 0.0f);
        if (!world.Wind(&power, &direction)) {
            power = 0.0f;
            direction = Vector3(0.0f, 0.0f, 0.0f);
        }
        const float dt = T - move.z;
        const float l = dt * 0.001f * material->GetScalar(MV_WIND_INFL) * power;
        const float x = move.x + l * direction.x;
        const float y = move.y + l * direction.y;
        // A movement that left the float range starts again from 0.
        move.x = std::isfinite(x) ? x : 0.0f;
        move.y = std::isfinite(y) ? y : 0.0f;
        move.z = T;
        material->SetVector(MV_TEMP_MOVE, move);
        material->SetInteger(MV_TEMP_LASTFRAME, int(frame));
    }

    // 4. Textures.
    auto texture = [&](uint index) -> Texture* {
        const TextureMap* map = material->GetTextureMap(index, host, nullptr);
        return map ? map->texture : nullptr;
    };
    r->SetTexture(0, material->IsVariableSet(MV_NORMAL_MAP) ? texture(MV_NORMAL_MAP)
                                                            : m_pSystem->GetTexture(MV_IDENTNORMALDXT_TEXTURE));
    const bool foam = material->IsVariableSet(MV_FOAM_MAP);
    if (foam)
        r->SetTexture(1, texture(MV_FOAM_MAP));
    const bool user = material->IsVariableSet(MV_USER_COLORTEX);
    if (user) {
        r->SetTexture(2, material->IsVariableSet(MV_USER_NORMALTEX) ? texture(MV_USER_NORMALTEX)
                                                                    : m_pSystem->GetTexture(MV_IDENTNORMAL_TEXTURE));
        r->SetTexture(3, texture(MV_USER_COLORTEX));
    }
    const float causticAmount = material->GetScalar(MV_CAUSTIC);
    Texture* causticMap =
        m_iLevel != 0 && material->IsVariableSet(MV_CAUSTIC_MAP) ? texture(MV_CAUSTIC_MAP) : nullptr;
    const bool caustic = causticMap && causticAmount > 0.0f;
    if (caustic) {
        r->SetTexture(10, causticMap);
        r->SetSamplerAddressState(10, SAMPLERADDRESS_WRAP);
        r->SetSamplerFilterState(10, SAMPLERFILTER_TRILINEAR);
    }
    r->SetTexture(8, material->AcceptReflection() ? texture(MV_ENVIRONMENT_MAP) : nullptr);

    // 5-7. Texture scales and wave time, colour, refraction.
    const float T10 = material->GetScalar(MV_WIND_WAVES) >= 0.0001f ? T * 0.1f : 0.0f;
    SendRow(r, false, 71, 1.0f / material->GetScalar(MV_MAPPING), 1.0f / material->GetScalar(MV_FOAM_MAPPING),
            1.0f / material->GetScalar(MV_USER_MAPPING), T10);
    const FColor color = material->GetColor(MV_COLOR);
    const float normalPower = material->GetScalar(MV_NORMAL_POWER);
    const float steep = 15.0f - normalPower;
    const float c2w = 0.01f + 0.0001f * (steep < 0.0f ? 0.0f : (steep > 15.0f ? 15.0f : steep));
    SendRow(r, true, 2, color.r, color.g, color.b, c2w);
    const float extinction = 0.01f * material->GetScalar(MV_WATER_EXT);
    SendRow(r, true, 7, material->GetScalar(MV_REFRACT_SCALE), material->GetScalar(MV_REFRACT_OFFSET),
            -1000.0f * extinction * extinction, normalPower);

    // 8. Sun specular: outside the light pass the sky dome's light, and
    // the flash of a lightning.
    MaterialLightParams light;
    const bool lightPass = pass == PASS_DIFFUSESPECULAR;
    PassLight(world, lightPass ? passData : nullptr, &light);
    MaterialAmbientColors ambient;
    if (!(GetContext() && world.AmbientColors(GetContext(), &ambient)))
        ambient = MaterialAmbientColors();
    float k = material->GetScalar(MV_SUN_INFLUENCE);
    float S = 1.0f;
    MaterialSkyLight sky;
    if (!lightPass && world.SkyLight(&sky)) {
        S = sky.intensity;
        if (sky.flash)
            k *= sky.flashFactor;
    }
    const FColor& specular = lightPass ? light.specular : ambient.specular;
    SendRow(r, true, 8, k * specular.r * S, k * specular.g * S, k * specular.b * S,
            material->GetScalar(MV_SHININESS));

    // 9-13.
    const FColor reflection = material->GetColor(MV_REFL_COLOR);
    SendRow(r, true, 9, reflection.r, reflection.g, reflection.b, material->GetScalar(MV_SHADOW_POWER));
    SendRow(r, true, 10, material->GetScalar(MV_SPEC_NORMAL_MUL),
            GuardedReciprocal(material->GetScalar(MV_FOAM_BLEND)),
            GuardedReciprocal(32.0f * material->GetScalar(MV_NORMAL_DEPTH_BLEND)),
            10.0f * material->GetScalar(MV_DEPTH_BLEND));
    SendRow(r, true, 11, material->GetScalar(MV_FOAM_NORMALMOVE),
            GuardedReciprocal(material->GetScalar(MV_USER_BLEND)), material->GetScalar(MV_USER_TEX_MOVE),
            material->GetScalar(MV_REFL_AMOUNT));
    SendRow(r, true, 12, T, causticAmount, material->GetScalar(MV_WETFLOOR), material->GetScalar(MV_FRESNEL));
    const FColor foamColor = material->GetColor(MV_FOAM_COLOR);
    SendRow(r, true, 14, foamColor.r, foamColor.g, foamColor.b, material->GetScalar(MV_FOAM_POWER));

    // 14-15. The terrain the water lies on.
    MaterialTerrainInfo terrain;
    void* terrainRecord = material->GetPointer(MV_TERRAIN);
    const bool hasTerrain = terrainRecord && world.TerrainInfo(terrainRecord, &terrain);
    if (hasTerrain) {
        const float w = terrain.heightTexture ? float(terrain.heightTexture->GetWidth()) : 0.0f;
        const float h = terrain.heightTexture ? float(terrain.heightTexture->GetHeight()) : 0.0f;
        const AAB& B = terrain.box;
        const float F = terrain.width;
        SendRow(r, false, 72, B.min.x, B.min.y, Ratio(Ratio(F - 1.0f, w), B.max.x - B.min.x),
                Ratio(Ratio(F - 1.0f, h), B.max.y - B.min.y));
        r->SetTexture(9, terrain.heightTexture);
        SendRow(r, false, 70, move.x, move.y, Ratio(0.5f, w), Ratio(0.5f, h));
    } else {
        r->SetTexture(9, nullptr);
        SendRow(r, false, 70, move.x, move.y, 0.0f, 0.0f);
    }

    // 16-17. Waves: four sines a quarter turn apart.
    const float waves = material->GetScalar(MV_WIND_WAVES);
    if (waves < 0.0001f) {
        SendBool(r, 2, false);
        m_fWaveSum = 0.0f;
    } else {
        SendBool(r, 2, true);
        const float a = T * (0.5f * waves + 6.0f);
        const float s0 = std::sin(a);
        const float s1 = std::sin(a + HALF_PI);
        const float s2 = std::sin(a + 2.0f * HALF_PI);
        const float s3 = std::sin(a + 3.0f * HALF_PI);
        m_fWaveSum = s0 + s1 + s2 + s3;
        SendRow(r, true, 5, 2.0f * s0, 2.0f * s1, 2.0f * s2, 2.0f * s3);
    }
    const float aberration = material->GetScalar(MV_CHROMATIC);
    SendRow(r, true, 13, 1.0f / aberration, aberration, material->GetScalar(MV_LOCAL_LIGHT), m_fWaveSum);

    // 18. The object's ambient light, or the pass's light.
    const float userInfluence = material->GetScalar(MV_USER_NORMAL_INF);
    const float userPower = material->GetScalar(MV_USER_SHARPNESS);
    if (!lightPass) {
        const FColor emissive = material->GetColor(MV_EMISSIVE);
        const FColor emissiveUser = material->GetColor(MV_EMISSIVE_USER_FOAM);
        const FColor& Rd = ambient.diffuse;
        const FColor& Ra = ambient.ambient;
        SendRow(r, true, 17, emissive.r, emissive.g, emissive.b, userInfluence);
        const float a = Rd.a, b = Ra.a;
        SendRow(r, true, 4, Rd.r * a, Rd.g * a, Rd.b * a, a * a);
        SendRow(r, true, 3, Ra.r * b + emissiveUser.r, Ra.g * b + emissiveUser.g, Ra.b * b + emissiveUser.b,
                userPower);
        SendRow(r, true, 18, (Rd.r + Ra.r) * color.r, (Rd.g + Ra.g) * color.g, (Rd.b + Ra.b) * color.b,
                (Rd.a + Ra.a) * c2w);
    } else {
        SendRow(r, true, 17, 0.0f, 0.0f, 0.0f, userInfluence);
        SendRow(r, false, 73, light.position.x, light.position.y, light.position.z, Ratio(1.0f, light.radius));
        float e = 1.0f;
        if (light.type == LIGHT_SPOT) {
            // A cone no wider than a cosine of 0.99 (a NaN counts as that).
            const float c = light.cone < 0.99f ? light.cone : 0.99f;
            SendRow(r, true, 16, light.direction.x, light.direction.y, light.direction.z, 1.0f / (1.0f - c));
            e = -c / (1.0f - c);
        } else {
            SendRow(r, true, 16, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        SendRow(r, true, 4, light.diffuse.r, light.diffuse.g, light.diffuse.b, e);
        SendRow(r, true, 3, 0.0f, 0.0f, 0.0f, userPower);
        SendRow(r, true, 18, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    // 19.
    SendBool(r, 0, foam);
    SendBool(r, 1, user);
    SendBool(r, 3, caustic);

    // 20. Shaders of the current level.
    if (!lightPass) {
        r->SetPixelShader(PS(m_Shaders[hasTerrain ? SS_PS_TERRAIN : SS_PS]));
        r->SetVertexShader(VS(m_Shaders[hasTerrain ? SS_VS_TERRAIN : SS_VS], tc2));
    } else {
        r->SetPixelShader(PS(m_Shaders[hasTerrain ? SS_PS_TERRAIN_LIGHT : SS_PS_LIGHT]));
        r->SetVertexShader(VS(m_Shaders[hasTerrain ? SS_VS_TERRAIN_LIGHT : SS_VS_LIGHT], tc2));
    }
    return 1;
}

} // namespace qlr
