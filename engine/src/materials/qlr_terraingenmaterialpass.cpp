// "TerrainMaterial" while the pipeline draws a terrain: the states of each
// pass, the shaders and constants of each material, the terrain's global
// constants, the tile textures, the detail layers of a block, the lights of
// the light pass and the debug overlays.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialhost.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_supershader.h"
#include "materials/qlr_terraingenmaterial.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

namespace gfx = plat::gfx9;

constexpr uint kFirstLayerSampler = 4;
constexpr uint kProjectedLightSampler = 14;
constexpr uint kLightKindSpot = 3;
constexpr uint kLightKindNoRange = 4;

float FiniteOr0(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

void TerrainVS(Renderer* r, uint reg, float x, float y, float z, float w)
{
    const float row[4] = {FiniteOr0(x), FiniteOr0(y), FiniteOr0(z), FiniteOr0(w)};
    r->SetVertexShaderConstantF(reg, row, 1);
}

void TerrainPS(Renderer* r, uint reg, float x, float y, float z, float w)
{
    const float row[4] = {FiniteOr0(x), FiniteOr0(y), FiniteOr0(z), FiniteOr0(w)};
    r->SetPixelShaderConstantF(reg, row, 1);
}

void TerrainVS(Renderer* r, uint reg, const Vector4& v)
{
    TerrainVS(r, reg, v.x, v.y, v.z, v.w);
}

Renderer* TerrainRenderer(const MaterialSystem* system)
{
    return system ? system->GetRenderer() : nullptr;
}

uint LayersOf(const Material* material)
{
    const int layers = material->GetInteger(TerrainGenMaterial::MV_LAYERS);
    return layers < 0 ? 0u : std::min<uint>(static_cast<uint>(layers), TerrainGenMaterial::NUM_DETAIL_MATERIALS - 1);
}

// The texture a material's texture variable binds (the loaded one of its
// first entry), or null.
Texture* BoundTexture(const Material* material, uint index)
{
    const MaterialVarTexture* t = material->GetTexture(index);
    const TextureMap* map = t && t->count ? t->Entry(0) : nullptr;
    return map ? map->texture : nullptr;
}

} // namespace

void TerrainGenMaterial::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MaterialClass::SetModel(host, pass, context);
    m_pTerrain = context ? MaterialHost::Of(host).DrawnTerrain(context) : nullptr;
    m_Record = TerrainDrawRecord();
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!m_pTerrain || !r)
        return;
    m_pTerrain->GetDrawRecord(&m_Record);
    SetGlobalTerrainParams(host, pass, m_pTerrain);
    r->SetVertexDeclaration(GetDeclaration(m_Record.shortPositions));
    r->SetStreamSource(0, m_Record.vertexBuffer, 0, m_Record.shortPositions ? 4 : 8);
}

void TerrainGenMaterial::SetGlobalTerrainParams(const MaterialHost* host, PassType pass, TerrainDrawSource* terrain)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!terrain || !r)
        return;
    terrain->CheckTextureDetail(MaterialHost::Of(host).TextureDetail());
    TerrainDrawRecord record;
    terrain->GetDrawRecord(&record);
    if (pass > PASS_SHADOWOMNI) {
        const float d = record.maxDetailDistance - record.minDetailDistance;
        TerrainVS(r, 53, d != 0.0f ? -1.0f / d : 0.0f, d != 0.0f ? record.maxDetailDistance / d : 0.0f, 0.0f, 1.0f);
    }
    const Vector3& t = record.translation;
    const float unit = record.unitScale;
    TerrainVS(r, 52, t.x, t.y, t.z + 32768.0f, 1.0f);
    TerrainVS(r, 51, unit, unit, record.heightScale, 0.0f);
    TerrainPS(r, 8, 1.0f / unit, 1.0f / unit, t.x / unit, t.y / unit);
    Texture* heights = record.heightTexture;
    r->SetVertexTexture(0, heights);
    const float w = heights ? static_cast<float>(heights->GetWidth()) : 0.0f;
    const float h = heights ? static_cast<float>(heights->GetHeight()) : 0.0f;
    TerrainVS(r, 50, w > 0.0f ? 1.0f / w : 0.0f, h > 0.0f ? 1.0f / h : 0.0f, w > 0.0f ? 0.5f / w : 0.0f,
              h > 0.0f ? 0.5f / h : 0.0f);
}

void TerrainGenMaterial::SetTileTextures(TerrainDrawSource* terrain, uint tile, bool withLayer)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!terrain || !r)
        return;
    TerrainDrawRecord record;
    terrain->GetDrawRecord(&record);
    TerrainDrawTile textures;
    terrain->GetDrawTile(tile, &textures);
    TerrainVS(r, 54, record.normalMapUV);
    TerrainVS(r, 55, record.superTextureUV);
    r->SetTexture(0, textures.normalMap);
    r->SetTexture(1, textures.superTexture);
    if (withLayer && record.hasLayerTextures && textures.layerTexture)
        r->SetTexture(2, textures.layerTexture);
}

void TerrainGenMaterial::SetTileOrigin(uint tile)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!r)
        return;
    const uint q = (m_Record.blockSize - 1) * m_Record.blocksPerTile;
    const uint tilesX = std::max(m_Record.tilesX, 1u);
    TerrainVS(r, 56, static_cast<float>((tile % tilesX) * q), static_cast<float>((tile / tilesX) * q), 0.0f, 0.0f);
}

void TerrainGenMaterial::OnSet(const MaterialHost* host, PassType pass)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!r)
        return;
    const MaterialHost& world = MaterialHost::Of(host);
    const auto* system = static_cast<const IMaterialSystem*>(m_pSystem);
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_CULLMODE, system->GetReverseCulling() ? gfx::CULL_CW : gfx::CULL_CCW);
    r->SetVertexShaderConstantF(16, &m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0][0], 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);

    if (pass >= PASS_AMBIENT) {
        const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
        TerrainVS(r, 31, eye);
        TerrainPS(r, 7, eye.x, eye.y, eye.z, eye.w);
        MaterialFogParams fog{};
        world.FogParams(&fog);
        const float a = fog.lerp.z;
        if (pass == PASS_DIFFUSESPECULAR) {
            const float height = std::clamp(eye.z, -64000.0f, 64000.0f);
            TerrainVS(r, 0, 0.0f, 0.0f, 0.0f, fog.color.w);
            TerrainVS(r, 1, 0.0f, 0.0f, 0.0f, world.HeightFogAt(height));
        } else {
            TerrainVS(r, 0, fog.color);
            TerrainVS(r, 1, fog.back.x, fog.back.y, fog.back.z, world.HeightFogAt(eye.z));
        }
        TerrainVS(r, 2, fog.lerp.x, fog.lerp.y, a, 0.0f);
        TerrainVS(r, 3, fog.mainDir);
        const uint even = m_pSystem->GetFilterWord(FILTERSLOT_TERRAIN_LAYERDIFFUSE);
        const uint odd = m_pSystem->GetFilterWord(FILTERSLOT_TERRAIN_LAYERNORMAL);
        for (uint s = kFirstLayerSampler; s < kFirstLayerSampler + 2 * NUM_DETAIL_MATERIALS; ++s) {
            r->SetSamplerFilterState(s, (s & 1) ? odd : even);
            r->SetSamplerAddressState(s, SAMPLERADDRESS_WRAP);
        }
    }

    if (pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH) {
        r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
        r->SetDepthStencilState(pass == PASS_AMBIENT ? DEPTHSTENCIL_TESTWRITE : DEPTHSTENCIL_TEST, 0);
        r->SetRenderState(gfx::RS_ALPHAFUNC, CMPFUNC_GREATER);
        r->SetRenderState(gfx::RS_ALPHAREF, 10);
        r->SetSamplerFilterState(0, m_pSystem->GetFilterWord(FILTERSLOT_TERRAIN_TILENORMAL));
        r->SetSamplerFilterState(1, m_pSystem->GetFilterWord(FILTERSLOT_TERRAIN_TILESUPER));
        r->SetTexture(3, world.PassTexture(MPT_SHADOWMAP));
        r->SetTexture(15, world.PassTexture(MPT_SHADOWROT));
        TerrainVS(r, 24, m_pSystem->GetVector(MV_TERRAIN_SHADOW));
        r->SetVertexShaderConstantF(25, &m_pSystem->GetMatrix34Array(MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT)[0].m[0][0],
                                    6);
        r->SetPixelShaderConstant(1, m_pSystem->GetVector(MV_SHADOWMAP_PARAMS));
        Texture* shadow = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
        r->SetVertexTexture(3, shadow);
        const bool r32f = shadow && static_cast<uint>(shadow->GetFormat()) == gfx::FMT_R32F;
        r->SetVertexSamplerFilterState(3, r32f ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
        MaterialAmbientColors main;
        world.AmbientColors(nullptr, &main);
        const Vector3 d = world.AmbientDirection(nullptr);
        TerrainPS(r, 5, main.diffuse.r, main.diffuse.g, main.diffuse.b, main.diffuse.a);
        TerrainPS(r, 3, main.ambient.r, main.ambient.g, main.ambient.b, main.ambient.a);
        TerrainPS(r, 6, -d.x, -d.y, -d.z, 0.0f);
        TerrainVS(r, 12, -d.x, -d.y, -d.z, 0.0f);
    } else if (pass == PASS_DIFFUSESPECULAR) {
        r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
        r->SetDepthStencilState(DEPTHSTENCIL_TEST, 0);
        r->SetBlendState(0, BlendState(MaterialEnums::Additive()));
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
        r->SetSamplerFilterState(0, m_pSystem->GetFilterWord(FILTERSLOT_TERRAIN_TILENORMAL));
        r->SetSamplerFilterState(1, m_pSystem->GetFilterWord(FILTERSLOT_TERRAIN_TILESUPER));
        r->SetSamplerAddressState(kProjectedLightSampler, SAMPLERADDRESS_WRAP3);
        r->SetSamplerFilterState(kProjectedLightSampler, SAMPLERFILTER_LINEAR);
        r->SetTexture(3, world.PassTexture(MPT_OMNISHADOWMAP));
        r->SetTexture(15, world.PassTexture(MPT_OMNISHADOWROT));
    } else if (pass <= PASS_SHADOWOMNI) {
        r->SetDepthStencilState(DEPTHSTENCIL_TESTWRITE, 0);
        r->SetBlendState(0, BlendState(BlendState::OFF));
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
        r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
        r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
        const ISuperShader* depth = m_DepthPS.Get();
        r->SetPixelShader(depth ? depth->GetPShader(pass == PASS_DEPTH ? 1 : 0) : nullptr);
        r->SetVertexShader(m_DepthVS.Get());
    }
    r->SetVertexSamplerFilterState(0, SAMPLERFILTER_POINT);
    r->SetVertexSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
}

bool TerrainGenMaterial::PrepareDebugLayer(TerrainDrawSource* terrain)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!terrain || !r)
        return false;
    TerrainDrawOverlay overlays[TerrainDrawSource::MAX_OVERLAYS];
    const uint count = std::min(terrain->GetDrawOverlays(overlays, TerrainDrawSource::MAX_OVERLAYS),
                                TerrainDrawSource::MAX_OVERLAYS);
    for (uint i = 0; i < count; ++i) {
        const TerrainDrawOverlay& o = overlays[i];
        r->SetSamplerFilterState(i, o.pointFilter ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
        r->SetTexture(i, o.texture);
        TerrainVS(r, 79 + i, o.uScale, o.vScale, 0.0f, 0.0f);
    }
    if (!count)
        return false;
    const int variant = static_cast<int>(count) - 1;
    r->SetVertexShader(m_DebugVS ? m_DebugVS->GetVShader(variant) : nullptr);
    r->SetPixelShader(m_DebugPS ? m_DebugPS->GetPShader(variant) : nullptr);
    return true;
}

void TerrainGenMaterial::SetLightParams(TerrLightParams* params, const MaterialLightParams& light,
                                        const MaterialLightExtras& extras, uint slot, bool projected, bool spot)
{
    TerrLightParams& p = params[slot];
    p = TerrLightParams{};
    const float inverse = light.type == kLightKindNoRange || light.radius == 0.0f ? 1.0f : 1.0f / light.radius;
    p.position[0] = light.position.x;
    p.position[1] = light.position.y;
    p.position[2] = light.position.z;
    p.position[3] = inverse;
    const float cone = light.cone;
    const float span = 1.0f - cone;
    p.color[0] = light.diffuse.r;
    p.color[1] = light.diffuse.g;
    p.color[2] = light.diffuse.b;
    p.color[3] = 0.0f;
    if (spot) {
        p.spot[0] = light.direction.x;
        p.spot[1] = light.direction.y;
        p.spot[2] = light.direction.z;
        p.spot[3] = span != 0.0f ? 1.0f / span : 0.0f;
        p.color[3] = span != 0.0f ? -cone / span : 0.0f;
    }
    if (projected)
        std::memcpy(p.projection, extras.projection, sizeof p.projection);
}

void TerrainGenMaterial::SetShaderConstants(const TerrLightParams* params, uint count, bool projected, bool spot)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!r)
        return;
    for (uint i = 0; i < count; ++i) {
        const TerrLightParams& p = params[i];
        TerrainVS(r, 79 + i, p.position[0], p.position[1], p.position[2], p.position[3]);
        TerrainPS(r, 22 + i, p.color[0], p.color[1], p.color[2], p.color[3]);
        if (spot)
            TerrainPS(r, 26 + i, p.spot[0], p.spot[1], p.spot[2], p.spot[3]);
        if (projected)
            for (uint row = 0; row < 3; ++row)
                TerrainVS(r, 84 + 3 * i + row, p.projection[row][0], p.projection[row][1], p.projection[row][2],
                          p.projection[row][3]);
    }
}

uint TerrainGenMaterial::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* light)
{
    m_iCurrentTile = NO_TILE;
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!r || !material)
        return 0;
    const MaterialHost& world = MaterialHost::Of(host);
    if (material == m_pDebugMaterial) {
        if ((pass != PASS_AMBIENT && pass != PASS_AMBIENTDEPTH) || !PrepareDebugLayer(m_pTerrain))
            return 0;
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
        r->SetDepthStencilState(DEPTHSTENCIL_TEST, 0);
        r->SetBlendState(0, BlendState(MaterialEnums::AlphaBlend()));
        return 1;
    }
    if (pass < PASS_AMBIENT || pass > PASS_DIFFUSESPECULAR)
        return 1;
    const bool super = material == m_pSuperTextureMaterial;
    const uint layers = LayersOf(material);
    if (pass == PASS_DIFFUSESPECULAR) {
        MaterialLightParams params;
        if (!(light && world.PassLight(light, &params)))
            params = MaterialLightParams();
        MaterialLightExtras extras;
        if (!(light && world.LightExtras(light, &extras)))
            extras = MaterialLightExtras();
        const bool spot = params.type == kLightKindSpot;
        const bool projected = extras.projected != nullptr;
        TerrLightParams constants[1];
        SetLightParams(constants, params, extras, 0, projected, spot);
        SetShaderConstants(constants, 1, projected, spot);
        if (projected)
            r->SetTexture(kProjectedLightSampler, extras.projected);
        const int spotValue = spot ? 1 : 0;
        const int projValue = projected ? 1 : 0;
        if (super) {
            r->SetPixelShader(m_SimpleLightsPS ? m_SimpleLightsPS->GetPShader(spotValue, projValue) : nullptr);
            r->SetVertexShader(m_SimpleLightsVS ? m_SimpleLightsVS->GetVShader(projValue) : nullptr);
        } else {
            r->SetPixelShader(m_LitDetailPS ? m_LitDetailPS->GetPShader(spotValue, projValue, 0, int(layers))
                                            : nullptr);
            r->SetVertexShader(m_LitDetailVS ? m_LitDetailVS->GetVShader(projValue, 0, int(layers)) : nullptr);
        }
        return 1;
    }
    MaterialAmbientColors colors;
    world.AmbientColors(GetContext(), &colors);
    TerrainPS(r, 4, colors.specular.r, colors.specular.g, colors.specular.b, 0.0f);
    if (super) {
        r->SetBlendState(0, BlendState(BlendState::OFF));
        r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
        r->SetDepthStencilState(pass == PASS_AMBIENT ? DEPTHSTENCIL_TESTWRITE : DEPTHSTENCIL_TEST, 0);
        r->SetPixelShader(m_SuperPS.Get());
        r->SetVertexShader(m_SuperVS.Get());
        return 1;
    }
    r->SetDepthStencilState(DEPTHSTENCIL_TEST, 0);
    r->SetVertexShader(m_DetailVS ? m_DetailVS->GetVShader(int(layers)) : nullptr);
    r->SetPixelShader(m_DetailPS ? m_DetailPS->GetPShader(int(layers)) : nullptr);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    r->SetBlendState(0, BlendState(MaterialEnums::AlphaBlend()));
    return 1;
}

void TerrainGenMaterial::SetDetailGlobalParams(TerrainDrawSource* terrain, TerrainDetailRenderDesc desc)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!terrain || !r)
        return;
    const uint tile = desc.GetTile();
    if (tile != m_iCurrentTile) {
        SetTileTextures(terrain, tile, true);
        m_iCurrentTile = tile;
    }
    TerrainDrawBlock block;
    if (desc.GetLayers() < 2 || !terrain->GetDrawBlock(desc.GetBlock(), &block)) {
        SetTileOrigin(tile);
        return;
    }
    TerrainVS(r, 56, block.tileCoord);
    TerrainVS(r, 57, block.tileAlpha);
}

void TerrainGenMaterial::SetDetailPassParams(const MaterialHost* host, const TerrainDrawBlock& block, uint layers)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!r)
        return;
    float specularMul = 1.0f;
    if (!MaterialHost::Of(host).SkySpecularIntensity(&specularMul))
        specularMul = 1.0f;
    static const float levelFactor[4] = {0.0f, 0.75f, 0.5f, 1.0f};
    const uint level = std::min(m_iRenderSettingLevel, TERRAIN_RENDER_MAX_LEVEL);
    const float detail = levelFactor[level] * 1.1f;
    const float unit = m_Record.unitScale;
    float ps[10][4] = {};
    int booleans[10] = {};
    const uint n = std::min({layers, block.layerCount, TerrainDrawBlock::MAX_LAYERS});
    for (uint i = 0; i < n; ++i) {
        const Material* m = block.layers[i];
        if (!m)
            continue;
        const bool specular = m->IsFlagSet(FLAG_SPECULAR);
        ps[i][0] = m->GetScalar(MV_SPECULAR_EXP);
        ps[i][1] = m->GetScalar(MV_SPECULAR_BIAS);
        ps[i][2] = specular ? m->GetScalar(MV_SPECULAR_SCALE) * specularMul : 0.0f;
        ps[i][3] = m->GetScalar(MV_SHADOW_POWER);

        Texture* diffuse = BoundTexture(m, MV_DIFFUSE_MAP);
        if (!diffuse)
            diffuse = m_pSystem->GetTexture(MV_GRAY_TEXTURE);
        Texture* normal = BoundTexture(m, MV_NORMAL_MAP);
        const uint width = diffuse ? diffuse->GetWidth() : 0;
        const int k = width ? static_cast<int>(std::floor(std::log2(static_cast<double>(width)))) : 0;
        const float parallax = m->GetScalar(MV_PARALLAX_SCALE);
        ps[5 + i][0] = parallax * detail;
        ps[5 + i][1] = static_cast<float>(k);
        ps[5 + i][2] = std::ldexp(1.0f, k);
        ps[5 + i][3] = normal ? static_cast<float>(normal->GetWidth()) : 1.0f;
        booleans[i] = parallax >= 0.00001f && ParallaxEnabled() ? 1 : 0;

        const float u = unit / m->GetScalar(MV_TEX_SCALE_U);
        const float v = -unit / m->GetScalar(MV_TEX_SCALE_V);
        const int projection = m->GetInteger(MV_TEX_PROJECTION);
        if (projection != PROJECTION_BASIC && level != 0) {
            booleans[5 + i] = 1;
            TerrainVS(r, 58 + 4 * i, u, u, 0.0f, 0.0f);
            TerrainVS(r, 59 + 4 * i, 0.0f, 0.0f, m_Record.heightScale / unit * v, 0.0f);
        } else {
            booleans[5 + i] = 0;
            const float e = projection == PROJECTION_VERTICAL ? 1.5f : 1.0f;
            TerrainVS(r, 58 + 4 * i, e * u, 0.0f, 0.0f, 0.0f);
            TerrainVS(r, 59 + 4 * i, 0.0f, e * v, 0.0f, 0.0f);
        }
        Vector4 tc[4];
        if (m->GetNumDeformFuncs() && m->GetTCMatrix(tc)) {
            TerrainVS(r, 60 + 4 * i, tc[0]);
            TerrainVS(r, 61 + 4 * i, tc[1]);
        } else {
            TerrainVS(r, 60 + 4 * i, 1.0f, 0.0f, 0.0f, 0.0f);
            TerrainVS(r, 61 + 4 * i, 0.0f, 1.0f, 0.0f, 0.0f);
        }
        r->SetTexture(kFirstLayerSampler + 2 * i, diffuse);
        r->SetTexture(kFirstLayerSampler + 2 * i + 1, normal && NormalMapsEnabled()
                                                           ? normal
                                                           : m_pSystem->GetTexture(MV_IDENTNORMAL_TEXTURE));
    }
    for (auto& row : ps)
        for (float& value : row)
            value = FiniteOr0(value);
    r->SetPixelShaderConstantF(10, ps[0], 10);
    r->SetPixelShaderConstantB(0, booleans, 10);
}

void TerrainGenMaterial::RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                                    void*)
{
    Renderer* r = TerrainRenderer(m_pSystem);
    if (!r || !mesh)
        return;
    const void* user = MaterialHost::Of(host).MeshUserData(mesh);
    const TerrainDetailRenderDesc desc{user ? *static_cast<const uint*>(user) : 0u};
    r->SetIndices(mesh->indexBuffer);
    if (desc.IsWholeTile()) {
        SetTileOrigin(desc.GetTile());
        if (pass > PASS_SHADOWOMNI && desc.IsWholeTileOneLayer() && desc.GetTile() != m_iCurrentTile) {
            SetTileTextures(m_pTerrain, desc.GetTile(), false);
            m_iCurrentTile = desc.GetTile();
        }
    } else if (pass == PASS_DIFFUSESPECULAR && m_bLightsOff) {
        return;
    } else if (pass == PASS_DIFFUSESPECULAR && material == m_pSuperTextureMaterial) {
        SetTileOrigin(desc.GetTile());
        SetTileTextures(m_pTerrain, desc.GetTile(), false);
    } else if (pass > PASS_SHADOWOMNI) {
        SetDetailGlobalParams(m_pTerrain, desc);
        TerrainDrawBlock block;
        if (m_pTerrain && m_pTerrain->GetDrawBlock(desc.GetBlock(), &block))
            SetDetailPassParams(host, block, desc.GetLayers());
    }
    m_pSystem->DrawIndexedMesh(mesh, true);
}

} // namespace qlr
