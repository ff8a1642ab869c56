// "OceanMat": the sea's one draw of a pass: textures, the vertex and pixel
// constants, the shader permutation, the small waves' phase and the
// indexed strip of the grid.
#include <cmath>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_oceanmat.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

namespace {

constexpr uint RENDERTYPE_ENVMAP = 4;
constexpr uint FLAG_ENVMAP = 0x4000;
constexpr float OCEAN_PI = 3.1415927f;
constexpr float HALF_PI = 1.5707963705f;

// A texture on a stage with its filter state, then its address state.
void BindStage(Renderer* r, uint stage, Texture* texture, uint filter, uint address)
{
    r->SetTexture(stage, texture);
    r->SetSamplerFilterState(stage, filter);
    r->SetSamplerAddressState(stage, address);
}

void BindVertex(Renderer* r, uint stage, Texture* texture, uint filter, uint address)
{
    r->SetVertexTexture(stage, texture);
    r->SetVertexSamplerFilterState(stage, filter);
    r->SetVertexSamplerAddressState(stage, address);
}

Texture* MaterialTexture(const Material* material, uint index, const MaterialHost* host)
{
    const TextureMap* map = material->GetTextureMap(index, host, nullptr);
    return map ? map->texture : nullptr;
}

void SendRowsVS(Renderer* r, uint reg, const float* rows, uint count)
{
    float out[16][4];
    for (uint i = 0; i < count && i < 16; ++i)
        Row(out[i], rows[4 * i], rows[4 * i + 1], rows[4 * i + 2], rows[4 * i + 3]);
    r->SetVertexShaderConstantF(reg, out[0], count);
}

} // namespace

void OceanMat::RenderPass(const MaterialHost* host, PassType, Material* material, IMesh* mesh, void*)
{
    const MaterialHost& view = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material || !mesh)
        return;
    if (view.ViewRenderType() == RENDERTYPE_ENVMAP)
        return;

    // What the pass reads of the view, the world and the frame.
    const bool stereo = r->IsStereoEnabled();
    MaterialOceanWorld world;
    if (!view.OceanWorld(&world))
        world = MaterialOceanWorld();
    static const OceanRenderData noFrame{};
    const auto* record = static_cast<const OceanRenderData*>(view.MeshUserData(mesh));
    const OceanRenderData& frame = record ? *record : noFrame;
    const bool detailed = m_iRenderSettingLevel != 0xFFFFFFFFu && m_iRenderSettingLevel > 0;
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    const Vector3& sun = world.sunDirection;

    GridInput input;
    input.eye = eye;
    input.view = m_pSystem->GetMatrix(MV_VIEW_MATRIX);
    input.projection = m_pSystem->GetMatrix(MV_PROJECT_MATRIX);
    input.aspect = m_pSystem->GetScalar(MV_ASPECT);
    input.farPlane = m_pSystem->GetScalar(MV_FARPLANE);
    input.depthRange = m_pSystem->GetScalar(MV_DEPTH_RANGE);
    input.stereo = stereo;
    input.minDistHeight = material->GetScalar(MV_GRID_MIN_DIST_HEIGHT);
    input.maxDistHeight = material->GetScalar(MV_GRID_MAX_DIST_HEIGHT);
    const GridFrame grid = ComputeGrid(input);

    if (detailed) {
        SendRowsVS(r, 75, &grid.rays[0].x, 4);
        SendPS(r, 20, eye.x, eye.y, eye.z, 0.0f);
        const float z = std::fmin(sun.z, -0.15f);
        SendPS(r, 21, sun.x / z, sun.y / z, 1.0f, 0.0f);
        BindStage(r, 12, MaterialTexture(material, MV_OCEAN_CAUSTIC_MAP, host), SAMPLERFILTER_TRILINEAR,
                  SAMPLERADDRESS_WRAP);
    }
    if (!grid.visible)
        return;

    SendRowsVS(r, 101, grid.c101, 1);
    SendRowsVS(r, 102, grid.c102, 1);
    SendRowsVS(r, 92, grid.c92[0], 4);
    SendRowsVS(r, 96, grid.c96[0], 4);
    SendRowsVS(r, 100, grid.c100, 1);
    SendRowsVS(r, 104, grid.c104, 1);

    // The terrain near the sea, when it offers its height texture.
    MaterialOceanTerrain terrain;
    const bool nearTerrain =
        frame.closestTerrain && view.OceanTerrain(frame.closestTerrain, &terrain) && terrain.heightTexture;

    // Textures.
    BindVertex(r, 0, frame.heightMapVS, SAMPLERFILTER_LINEAR, SAMPLERADDRESS_WRAP);
    if (detailed && material->IsVariableSet(MV_USER_HEIGHTMAP))
        if (Texture* user = MaterialTexture(material, MV_USER_HEIGHTMAP, host))
            BindVertex(r, 2, user, SAMPLERFILTER_LINEAR, SAMPLERADDRESS_WRAP);
    BindStage(r, 0, frame.heightMapPS, SAMPLERFILTER_LINEAR, SAMPLERADDRESS_WRAP);
    BindStage(r, 2, m_pSystem->GetRenderViewTexture(), SAMPLERFILTER_LINEAR, SAMPLERADDRESS_CLAMP);
    BindStage(r, 3, MaterialTexture(material, MV_FOAM_TEXTURE, host), SAMPLERFILTER_TRILINEAR, SAMPLERADDRESS_WRAP);
    BindStage(r, 4, MaterialTexture(material, MV_DEEP_TEXTURE, host), SAMPLERFILTER_TRILINEAR, SAMPLERADDRESS_WRAP);
    BindStage(r, 5, view.PassTexture(MPT_SHADOWMAP), SAMPLERFILTER_POINT, SAMPLERADDRESS_BORDERWHITE);
    BindStage(r, 6, world.noise, SAMPLERFILTER_POINT, SAMPLERADDRESS_WRAP);
    Texture* depth = view.DepthTexture();
    BindStage(r, 8, depth ? depth : m_pSystem->GetTexture(MV_WHITE_TEXTURE), SAMPLERFILTER_POINT,
              SAMPLERADDRESS_CLAMP);
    BindStage(r, 10, MaterialTexture(material, MV_STAT_NORMAL_MAP, host), SAMPLERFILTER_TRILINEAR,
              SAMPLERADDRESS_WRAP);
    BindStage(r, 11, MaterialTexture(material, MV_DETAIL_TEX, host), SAMPLERFILTER_TRILINEAR, SAMPLERADDRESS_WRAP);
    if (stereo)
        BindStage(r, 13, m_pSystem->GetRenderer()->GetStereoTarget(), SAMPLERFILTER_POINT, SAMPLERADDRESS_CLAMP);
    if (nearTerrain) {
        BindVertex(r, 1, terrain.heightTexture, SAMPLERFILTER_LINEARMIN, SAMPLERADDRESS_CLAMP);
        if (detailed)
            BindStage(r, 9, terrain.heightTexture, SAMPLERFILTER_LINEAR, SAMPLERADDRESS_BORDERBLACK);
    }

    // Reflection: the pipeline's reflection target when it draws one,
    // else the environment map, else the sea's own cube.
    float reflection = 0.0f;
    bool realReflection = false;
    Texture* reflectionTarget = nullptr;
    Texture* environment = nullptr;
    if (material->GetFlags() & FLAG_ENVMAP) {
        if (world.reflections != 0 && world.reflectionTarget) {
            reflection = material->GetScalar(MV_REALREFLECTION_AMMOUNT);
            realReflection = true;
            reflectionTarget = world.reflectionTarget;
        } else {
            environment = MaterialTexture(material, MV_ENVIRONMENT_MAP, host);
            reflection = environment ? material->GetScalar(MV_REFLECTION_AMMOUNT) : 1.0f;
        }
    }
    const RenderViewport& viewport = r->GetViewport();
    const float vx = float(viewport.x), vy = float(viewport.y);
    const float vw = float(viewport.width), vh = float(viewport.height);
    if (realReflection) {
        BindStage(r, 1, reflectionTarget, SAMPLERFILTER_TRILINEAR, SAMPLERADDRESS_CLAMP);
        SendPS(r, 27, 1.0f / vw, 1.0f / vh, -vx / vw, -vy / vh);
    } else {
        BindStage(r, 1, environment ? environment : m_pCubeTexture, SAMPLERFILTER_LINEAR, SAMPLERADDRESS_WRAP3);
    }

    // Values of the material.
    auto S = [&](uint index) { return material->GetScalar(index); };
    const float terrainDepth = S(MV_HEIGHT_MAXDEPTH);
    const float foamSpeed = S(MV_FOAM_SPEED);
    const float foamTex = 1.0f / (32.0f * S(MV_FOAM_TEXSCALE));
    const float depthRange = m_pSystem->GetScalar(MV_DEPTH_RANGE);
    const double tick = world.hasWaterSurface ? world.waterTickCount : world.updateTime;
    const float t = float(tick);

    // Terrain and fog constants.
    if (nearTerrain) {
        const uint tw = terrain.heightTexture->GetWidth(), th = terrain.heightTexture->GetHeight();
        const float sx = terrain.width - 1 == tw ? 1.0f : float(terrain.width) / float(tw);
        const float sy = terrain.height - 1 == th ? 1.0f : float(terrain.height) / float(th);
        const AAB& box = terrain.box;
        SendVS(r, 83, box.min.x, box.min.y, sx / (box.max.x - box.min.x), sy / (box.max.y - box.min.y));
        SendVS(r, 84, terrain.translationZ, 1.0f / (32.0f * terrainDepth), 0.5f / float(tw), 0.5f / float(th));
    }
    MaterialFogParams fog{};
    const bool hasFog = view.FogParams(&fog);
    const float heightFog = hasFog ? view.HeightFogAt(eye.z) : 0.0f;
    float(*staged)[4] = &Renderer::m_VSConstants[0];
    Row(staged[0], fog.color.x, fog.color.y, fog.color.z, fog.color.w);
    Row(staged[1], fog.back.x, fog.back.y, fog.back.z, heightFog);
    Row(staged[2], fog.lerp.x, fog.lerp.y, fog.lerp.z, fog.lerp.w);
    Row(staged[3], fog.mainDir.x, fog.mainDir.y, fog.mainDir.z, fog.mainDir.w);
    Renderer::m_iStartVSConstants = 0;
    Renderer::m_iNumVSConstants = 4;
    r->EndVertexShaderConstant();

    // Shaders.
    const int withTerrain = nearTerrain ? 1 : 0;
    r->SetPixelShader(m_bDebugCoast ? m_pDepthPS : PS(m_pPS, withTerrain, realReflection ? 1 : 0, stereo ? 1 : 0));
    r->SetVertexShader(VS(m_pVS, withTerrain));

    // The small waves' phase advances by the world time since the last draw.
    const float now = float(world.updateTime);
    const float elapsed = std::fabs(now - material->GetScalar(MV_LAST_TIME_TEMP));
    material->SetScalar(MV_LAST_TIME_TEMP, now);
    const float phase = material->GetScalar(MV_SMALL_WAVE_TEMP) + elapsed * (0.5f * S(MV_SMALL_BUMP_SPEED) + 4.0f);
    material->SetScalar(MV_SMALL_WAVE_TEMP, phase);
    float weights[4];
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        weights[i] = std::sin(phase + float(i) * HALF_PI);
        sum += weights[i];
    }

    // Vertex constants.
    SendVS(r, 12, sun.x, sun.y, sun.z, 0.0f);
    SendRowsVS(r, 16, &m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0].x, 4);
    SendRowsVS(r, 20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    if (const Matrix34* shadow = m_pSystem->GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT))
        SendRowsVS(r, 25, &shadow[0].m[0][0], 6);
    SendVS(r, 31, eye.x, eye.y, eye.z, eye.w);
    const float k = 1.0f / (32.0f * S(MV_OCEAN_PATCHSIZE) * S(MV_OCEAN_WAVEUV_SCALE));
    const float detailRes = 1.0f / S(MV_DETAIL_TEX_RES);
    SendVS(r, 79, k, k, detailRes, detailRes);
    SendVS(r, 80, 20.0f * S(MV_OCEAN_HEIGHT_SCALE), 50.0f * S(MV_OCEAN_CHOPPY_SCALE), S(MV_OCEAN_HEIGHT_OFFS),
           S(MV_OCEAN_USER_HEIGHT));
    SendVS(r, 81, world.cameraNear, world.cameraFar, world.cameraFar - world.cameraNear,
           world.cameraFar / depthRange);
    SendVS(r, 82, foamSpeed, foamSpeed, foamTex, S(MV_FOAM_COASTPOWER));
    const AAB& box = world.worldBox;
    SendVS(r, 85, box.min.x, box.min.y, 1.0f / (box.max.x - box.min.x), 1.0f / (box.max.y - box.min.y));
    SendVS(r, 86, S(MV_REFRACT_SCALE), S(MV_REFRACT_OFFSET), S(MV_DEEP_NOISE_SCALE), S(MV_TERRAIN_BLEND));
    SendVS(r, 87, S(MV_TERRAIN_DISOLVE), S(MV_LARGE_NORMAL), S(MV_SMALL_NORMAL), t);
    const float beta = t * 10.0f * 0.1f;
    SendVS(r, 88, std::sin(beta), std::cos(beta), foamSpeed, foamSpeed);
    const float tw = float(world.targetWidth), th = float(world.targetHeight);
    SendVS(r, 89, vw / tw, vh / th, vx / tw + 0.5f / tw, vy / th + 0.5f / th);
    SendVS(r, 90, 2.0f * weights[0], 2.0f * weights[1], 2.0f * weights[2], 2.0f * weights[3]);
    const float alpha = float(material->GetInteger(MV_ROTATE)) * (OCEAN_PI / 180.0f);
    SendVS(r, 103, std::cos(alpha), std::sin(alpha), std::sin(alpha), -std::cos(alpha));

    // Pixel constants.
    const FColor tint = material->GetColor(MV_REFLECTION_TINT);
    const FColor foam = material->GetColor(MV_COLOR_FOAM);
    const FColor foamCoast = material->GetColor(MV_COLOR_FOAMCOAST);
    const FColor coast = material->GetColor(MV_DEPTH_COLOR_COAST);
    const FColor deep = material->GetColor(MV_DEPTH_COLOR_DEEP);
    const float chromatic = S(MV_CHROMATIC);
    const float rangeScale = depthRange / 32.0f;
    const float intensity = world.hasSkyDome ? world.skyLightIntensity : 1.0f;
    const float lightning = world.hasSkyDome && world.lightning ? world.lightningFactor : 1.0f;
    const float specular = intensity * lightning * S(MV_SUN_INFLUENCE);
    const Vector4& shadowParams = m_pSystem->GetVector(MV_SHADOWMAP_PARAMS);
    SendPS(r, 1, shadowParams.x, shadowParams.y, shadowParams.z, shadowParams.w);
    SendPS(r, 3, terrainDepth, reflection, S(MV_FOAM_NORMOFFS), 1.5f * terrainDepth / rangeScale);
    SendPS(r, 5, -sun.x, -sun.y, -sun.z, S(MV_GLOBAL_LIGHT));
    SendPS(r, 6, world.sunSpecular.r * specular, world.sunSpecular.g * specular, world.sunSpecular.b * specular,
           S(MV_SHININESSR));
    SendPS(r, 7, tint.r, tint.g, tint.b, S(MV_SHADOW_POWER));
    SendPS(r, 8, S(MV_SUN_NORMALMUL), 0.0f, S(MV_LOCAL_LIGHT), S(MV_LOCAL_LIGHT_FFT));
    SendPS(r, 10, 2.0f * foam.r, 2.0f * foam.g, 2.0f * foam.b, 4.0f * S(MV_FOAM_SHARPNESS));
    SendPS(r, 11, S(MV_FOAM_SCALE), S(MV_FOAM_BLEND), 1.0f / chromatic, chromatic);
    SendPS(r, 12, 2.0f * foamCoast.r, 2.0f * foamCoast.g, 2.0f * foamCoast.b, sum);
    SendPS(r, 13, coast.r, coast.g, coast.b, S(MV_STAT_NORMAL));
    const float targetWidth = float(r->GetTargetWidth());
    SendPS(r, 14, deep.r, deep.g, deep.b, vw / targetWidth);
    SendPS(r, 15, S(MV_DEEP_NOISE_RATIO), S(MV_REFRACT_SCALE), S(MV_REFRACT_OFFSET),
           rangeScale / (1.5f * terrainDepth));
    SendPS(r, 16, world.sunAmbient.r, world.sunAmbient.g, world.sunAmbient.b, S(MV_TERRAIN_BLEND));
    SendPS(r, 17, 0.5f * world.sunDiffuse.r, 0.5f * world.sunDiffuse.g, 0.5f * world.sunDiffuse.b,
           S(MV_SUN_GLOBNORMAL));
    SendPS(r, 18, 2.0f * weights[0], 2.0f * weights[1], 2.0f * weights[2], 2.0f * weights[3]);
    SendPS(r, 19, S(MV_OCEAN_WET), S(MV_OCEAN_CAUSTIC), S(MV_FRESNEL), std::sin(t * 2.0f * OCEAN_PI * 0.1f));
    if (world.hasSkyDome) {
        const float scale = world.skyColorScale;
        SendPS(r, 22, world.skyColor.r * scale, world.skyColor.g * scale, world.skyColor.b * scale,
               world.skyColor.a * scale);
    } else {
        SendPS(r, 22, 0.0f, 0.0f, 1.0f / 255.0f, 0.0f);
    }
    if (detailed) {
        if (nearTerrain)
            SendPS(r, 23, terrain.translationZ, 1.0f / (32.0f * terrainDepth), 0.0f, 0.0f);
        SendPS(r, 24, foamTex / 4.0f, 8.0f * foamTex, S(MV_FOAM_COASTPOWER), 0.0f);
        const float st = foamSpeed * t;
        SendPS(r, 25, 2.0f * st, 2.0f * st, 16.0f * st, 16.0f * st);
    }

    // One indexed strip for the whole sea.
    r->SetVertexDeclaration(m_iDeclaration);
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->SetIndices(mesh->indexBuffer);
    m_pSystem->DrawIndexedMesh(mesh, true);

    for (uint stage = 0; stage < 3; ++stage)
        if (r->GetBoundTexture(Renderer::PIXEL_SAMPLERS + stage))
            r->SetVertexTexture(stage, nullptr);
}

} // namespace qlr
