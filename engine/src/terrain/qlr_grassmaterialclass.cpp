#include "terrain/qlr_grassmaterialclass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../materials/qlr_matpassutil.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"

namespace qlr {

using namespace matpass;

uint GrassMaterialClass::MV_PLANTS_PM, GrassMaterialClass::MV_BLADES_COUNT, GrassMaterialClass::MV_HEIGHT_CENTER,
    GrassMaterialClass::MV_HEIGHT_OFFSET, GrassMaterialClass::MV_EDGE_CENTER, GrassMaterialClass::MV_EDGE_OFFSET,
    GrassMaterialClass::MV_ZENITH_CENTER, GrassMaterialClass::MV_ZENITH_OFFSET, GrassMaterialClass::MV_WIND_GLOBAL,
    GrassMaterialClass::MV_WIND_LOCAL, GrassMaterialClass::MV_WIND_FREQ, GrassMaterialClass::MV_WIND_LOCALSPD,
    GrassMaterialClass::MV_WIND_LOCALCIRC, GrassMaterialClass::MV_WIND_LIGHT, GrassMaterialClass::MV_OVERLAP,
    GrassMaterialClass::MV_DISTRIBUTION, GrassMaterialClass::MV_SCALE_DISTRIBUTION, GrassMaterialClass::MV_DIFFUSE_MAP,
    GrassMaterialClass::MV_DISTRIB_MAP, GrassMaterialClass::MV_DISTRIB_UV_SCALE, GrassMaterialClass::MV_PLANTS_IN_MAP,
    GrassMaterialClass::MV_SHADOW_POWER;
uint GrassMaterialClass::SAS_WRAP_CLAMP = 0;

namespace {

namespace gfx = plat::gfx9;

constexpr uint CMP_GREATEREQUAL = 7;
constexpr uint DEPTH_TEST_NOWRITE = 2;
constexpr uint DEPTH_TEST_WRITE = 3;
constexpr uint TEXTURE_FLAG_DISTRIBUTION = 0x100;
// Material flag bits 15 and 16 off, 17 to 19 on.
constexpr uint FLAGS_CLEARED = (1u << 15) | (1u << 16);
constexpr uint FLAGS_SET = (1u << 17) | (1u << 18) | (1u << 19);
constexpr uint SORT_GROUP = 3;

const char* const VS_OPTIONS[] = {"TEX_DISTR", nullptr};
const char* const VS_LIGHT_OPTIONS[] = {"GRASS_LIGHTS[1]", "TEX_DISTR", nullptr};
const char* const PS_DEPTH_OPTIONS[] = {"LINEAR", nullptr};

// A settings attribute as an integer; a missing one is written back with
// its default.
int ReadSetting(TiXmlElement* render, const char* name, const char* def)
{
    const char* text = render ? render->Attribute(name, static_cast<const char*>(nullptr)).cstr() : nullptr;
    if (!text) {
        if (render)
            render->SetAttribute(name, def);
        text = def;
    }
    return std::atoi(text);
}

Vector4 V4(const FColor& c)
{
    return Vector4(c.r, c.g, c.b, c.a);
}

} // namespace

GrassMaterialClass::GrassMaterialClass(MaterialSystem* system) : MaterialClass(system)
{
    const auto add = [this](DataVarType type, const char* name, const char* def, const char* editor,
                            const char* range, const char* help, uint usage = 0) {
        return AddVarDef(MaterialVarDef(type, name, def, editor, range, help, nullptr, usage));
    };
    MV_PLANTS_PM = add(DVT_INT, "plants", "1", "slider", "1 200 1", "number of plants per meter (slower update)");
    MV_BLADES_COUNT =
        add(DVT_INT, "bladescount", "1", "slider", "1 10 1", "number of blades per one plant (slower update)");
    MV_HEIGHT_CENTER = add(DVT_INT, "height", "20", "slider", "1 128 20", "Height of plant");
    MV_HEIGHT_OFFSET = add(DVT_INT, "heightoffs", "6", "slider", "0 64 6",
                           "Random difference of plant height in both directions");
    MV_EDGE_CENTER = add(DVT_INT, "edge", "16", "slider", "1 64 12", "Width of plant");
    MV_EDGE_OFFSET =
        add(DVT_INT, "edgeoffs", "4", "slider", "0 64 4", "Random difference of plant width in both directions");
    MV_ZENITH_CENTER = add(DVT_INT, "zenith", "30", "slider", "0 90 30", "Tilt of plant blade");
    MV_ZENITH_OFFSET = add(DVT_INT, "zenithoffs", "10", "slider", "0 90 10",
                           "Random difference of plant blade in both directions");
    MV_WIND_GLOBAL = add(DVT_FLOAT, "globwind", "1", "slider", "-20 20 0.01", "influence of global wind");
    MV_WIND_LOCAL = add(DVT_FLOAT, "locwind", "1", "slider", "-20 20 0.01", "influence of local wind");
    MV_WIND_FREQ = add(DVT_FLOAT, "windfreq", "0.5", "slider", "0.01 10 0.01", "frequence of global wind");
    MV_WIND_LOCALSPD = add(DVT_FLOAT, "locwindspeed", "1", "slider", "0.1 10 0.05", "local wind speed");
    MV_WIND_LOCALCIRC = add(DVT_FLOAT, "locwindcircle", "0.5", "slider", "0 1 0.001",
                            "local wind circle movement, 1 = full circle, 0, line");
    MV_WIND_LIGHT = add(DVT_FLOAT, "windlight", "0.1", "slider", "0 1 0.001", "influence of wind to light on grass");
    MV_OVERLAP = add(DVT_FLOAT, "overlap", "0.5", "slider", "0.001 0.999 0.001", "overlapping of regions");
    MV_DISTRIBUTION = add(DVT_STRING, "distribution", "", "editbox", nullptr,
                          "Distribution of grass, e.g. 20 10 5 5 -> 4 grass types with presented amount of "
                          "distribution, use bigger numbers");
    MV_SCALE_DISTRIBUTION = add(DVT_STRING, "scaledistribution", "", "editbox", nullptr,
                                "Scale (float value) of each distribution item, e.g. 1 0.5 1.5 1 -> 4 grass types "
                                "with presented scale");
    MV_DIFFUSE_MAP = add(DVT_TEXTURE, "diffusemap", "", "texture", nullptr,
                         "Diffuse texture, contains 4 subtextures in one row, distribution parameter controls their "
                         "distribution",
                         TEXUSAGE_POINT);
    MV_DISTRIB_MAP = add(DVT_TEXTURE, "distribmap", "", "texture", nullptr,
                         "Distribution texture, if available, distribution parameter is not used");
    MV_DISTRIB_UV_SCALE =
        add(DVT_FLOAT, "distribuvscale", "3200", "slider", "160 320000 32", "wrap of distribution texture in units");
    MV_PLANTS_IN_MAP = add(DVT_INT, "texplants", "4", "slider", "1 64 4", "Number of plants in diffuse texture");
    MV_SHADOW_POWER = add(DVT_FLOAT, "shadowpower", "0.8", "slider", "0 1 0.01", "Power of received shadow");
    if (Renderer* r = RendererOf(system))
        SAS_WRAP_CLAMP = r->CreateSamplerAddressState(SamplerAddressState(TADDRESS_WRAP, TADDRESS_CLAMP));
}

GrassMaterialClass::GrassMaterialClass(const GrassMaterialClass& other) = default;
GrassMaterialClass& GrassMaterialClass::operator=(const GrassMaterialClass& other) = default;
GrassMaterialClass::~GrassMaterialClass() = default;

bool GrassMaterialClass::HasType(CStr type) const
{
    return IsTypeOf(type, "Grass");
}

int GrassMaterialClass::CompareMaterials(const Material* a, const Material* b) const
{
    if (const int c = MaterialClass::CompareMaterials(a, b))
        return c;
    return CompareVariables(a, b, {MV_DIFFUSE_MAP});
}

bool GrassMaterialClass::IsCompatible(const MaterialDescription& description)
{
    return description.className && std::strcmp(description.className, "Grass") == 0;
}

bool GrassMaterialClass::IsMaterialValid(const Material* material) const
{
    if (!material || !material->IsVariableSet(MV_DIFFUSE_MAP))
        return false;
    const TextureMap* map = material->GetTextureMap(MV_DIFFUSE_MAP, nullptr, nullptr);
    return map && map->texture;
}

// --- settings

void GrassMaterialClass::SetRenderOptions(float nearDistance, float farDistance, int lod, int depth)
{
    const float far = std::clamp(std::isfinite(farDistance) ? farDistance : 6399.0f, 32.0f, 6399.0f);
    const float near = std::clamp(std::isfinite(nearDistance) ? nearDistance : 32.0f, 32.0f, far - 1.0f);
    m_Settings.distance = far;
    m_Settings.fadeStart = near;
    m_Settings.fadeRatio = near / far;
    m_Settings.fadeScale = 1.0f / (near - far);
    m_Settings.fadeOffset = -far / (near - far);
    if (lod != -1)
        m_Settings.lodShift = static_cast<int>(std::min(static_cast<uint>(lod), static_cast<uint>(GRASS_RENDER_MAX_LOD)));
    if (depth != -1)
        m_Settings.depth = depth < 0 ? 0 : (depth > 1 ? 1 : depth);
}

void GrassMaterialClass::SetRenderOptions(float distance)
{
    float fadeStart = distance * m_Settings.fadeRatio;
    const float limited = std::clamp(std::isfinite(distance) ? distance : 6399.0f, 32.0f, 6399.0f);
    // At the shortest distance the fade start sits one unit inside it, so
    // that the fade never divides by zero.
    fadeStart = std::min(std::max(std::isfinite(fadeStart) ? fadeStart : 32.0f, 32.0f), limited - 1.0f);
    m_Settings.distance = limited;
    m_Settings.fadeStart = fadeStart;
    m_Settings.fadeRatio = fadeStart / limited;
    m_Settings.fadeScale = 1.0f / (fadeStart - limited);
    m_Settings.fadeOffset = -limited / (fadeStart - limited);
}

bool GrassMaterialClass::OnChangeSettings(TiXmlElement* settings)
{
    TiXmlElement* render = settings ? settings->FirstChildElement("render") : nullptr;
    if (settings && !render) {
        TiXmlNode* added = settings->InsertEndChild(TiXmlElement("render"));
        render = added ? settings->FirstChildElement("render") : nullptr;
    }
    const int dist = std::clamp(ReadSetting(render, "grassdist", "10"), 0, GRASS_RENDER_MAX_DIST);
    const int lod = ReadSetting(render, "grasslod", "2");
    const int quality = ReadSetting(render, "grassquality", "1");
    const float far = static_cast<float>((dist - 10) * 8 * 32 + 3200);
    SetRenderOptions(0.8f * far, far, GRASS_RENDER_MAX_LOD - lod, quality);
    return true;
}

int GrassMaterialClass::OnInit(TiXmlElement* settings)
{
    m_bVertexTexture = true;
    if (IRenderer* renderer = RendererOf(m_pSystem)) {
        VertexDeclaration d;
        d.Append(0, DECLTYPE_SHORT4, DECLUSAGE_POSITION, 0);
        d.Append(0, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0);
        m_iDeclaration = MakeDeclaration(renderer, d);
        const auto ps = [&](const Define* defines, uint count) {
            return static_cast<PixelShader*>(renderer->GetShader(CStr("ps_grass"), PROFILE_PS_3_0, defines, count));
        };
        const auto vs = [&](const Define* defines, uint count) {
            return static_cast<VertexShader*>(renderer->GetShader(CStr("vs_grass"), PROFILE_VS_3_0, defines, count));
        };
        const Define noPremul("NOPREMUL"), debug("DEBUG"), depth("DEPTH"), distr("TEX_DISTR");
        m_pPS.Reset(ps(nullptr, 0));
        m_pPSNoPremul.Reset(ps(&noPremul, 1));
        m_pPSDebug.Reset(ps(&debug, 1));
        m_pVSDepth.Reset(vs(&depth, 1));
        const Define depthDistr[] = {depth, distr};
        m_pVSDepthDistr.Reset(vs(depthDistr, 2));
        m_pVS.Reset(m_pSystem->GetSuperShader(CStr("vs_grass"), PROFILE_VS_3_0, VS_OPTIONS, nullptr));
        m_pPSDepth.Reset(m_pSystem->GetSuperShader(CStr("ps_grass_depth"), PROFILE_PS_3_0, PS_DEPTH_OPTIONS, nullptr));
        // Plain, projected, spot and projected spot light.
        // The light super shaders' defines beside their options.
        const char* const lightDefines[4][3] = {
            {nullptr, nullptr, nullptr},
            {"PROJECT_LIGHT", nullptr, nullptr},
            {"SPOT_LIGHT", nullptr, nullptr},
            {"PROJECT_LIGHT", "SPOT_LIGHT", nullptr},
        };
        for (uint i = 0; i < 4; ++i) {
            Define defines[3] = {Define("GRASS_LIGHTS", "1"), Define("PROJECT_LIGHT"), Define("SPOT_LIGHT")};
            uint count = 1;
            if (i == 1 || i == 3)
                defines[count++] = Define("PROJECT_LIGHT");
            if (i >= 2)
                defines[count++] = Define("SPOT_LIGHT");
            m_pPSLight[i].Reset(ps(defines, count));
            m_pVSLight[i].Reset(m_pSystem->GetSuperShader(CStr("vs_grass"), PROFILE_VS_3_0, VS_LIGHT_OPTIONS,
                                                           lightDefines[i]));
        }
        for (ISuperShader* s : {m_pVS.Get(), m_pPSDepth.Get(), m_pVSLight[0].Get(), m_pVSLight[1].Get(),
                                m_pVSLight[2].Get(), m_pVSLight[3].Get()})
            if (s)
                s->PreloadAll();
    }
    OnChangeSettings(settings);
    return 0;
}

// --- materials

void GrassMaterialClass::OnMaterialFinalize(Material* material)
{
    bool clamped = ClampNonFiniteValues(this, material);
    for (uint index : {MV_PLANTS_IN_MAP, MV_OVERLAP, MV_WIND_LIGHT, MV_WIND_GLOBAL, MV_WIND_LOCALSPD, MV_WIND_LOCAL,
                       MV_WIND_FREQ, MV_ZENITH_CENTER, MV_ZENITH_OFFSET, MV_DISTRIB_UV_SCALE, MV_WIND_LOCALCIRC})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);
    const auto resetInteger = [&](uint index, int low, int high) {
        if (!material->IsVariableSet(index) || material->GetInteger(index) < low ||
            material->GetInteger(index) > high)
            material->SetDefaultValue(index);
    };
    resetInteger(MV_PLANTS_PM, 1, 0x7FFFFFFF);
    resetInteger(MV_BLADES_COUNT, 1, 0x7FFFFFFF);
    resetInteger(MV_HEIGHT_CENTER, 1, 64);
    resetInteger(MV_EDGE_CENTER, 1, 64);
    resetInteger(MV_HEIGHT_OFFSET, 0x80000000, 64);
    resetInteger(MV_EDGE_OFFSET, 0x80000000, 64);
    // Values past their editor ranges are held to them, so that every
    // constant made from them stays a finite number.
    const struct {
        uint index;
        float low, high;
    } ranges[] = {
        {MV_PLANTS_PM, 1, 200},         {MV_BLADES_COUNT, 1, 10},     {MV_HEIGHT_OFFSET, 0, 64},
        {MV_EDGE_OFFSET, 0, 64},        {MV_ZENITH_CENTER, 0, 90},    {MV_ZENITH_OFFSET, 0, 90},
        {MV_WIND_GLOBAL, -20, 20},      {MV_WIND_LOCAL, -20, 20},     {MV_WIND_FREQ, 0.01f, 10},
        {MV_WIND_LOCALSPD, 0.1f, 10},   {MV_WIND_LOCALCIRC, 0, 1},    {MV_WIND_LIGHT, 0, 1},
        {MV_OVERLAP, 0.001f, 0.999f},   {MV_DISTRIB_UV_SCALE, 160, 320000},
        {MV_PLANTS_IN_MAP, 1, 64},      {MV_SHADOW_POWER, 0, 1},
    };
    for (const auto& r : ranges) {
        if (!material->IsVariableSet(r.index))
            continue;
        if (GetVariableType(r.index) == DVT_INT) {
            const int v = material->GetInteger(r.index);
            const int held = std::clamp(v, static_cast<int>(r.low), static_cast<int>(r.high));
            if (held != v) {
                material->SetInteger(r.index, held);
                clamped = true;
            }
        } else {
            const float v = material->GetScalar(r.index);
            const float held = std::clamp(v, r.low, r.high);
            if (!(held == v)) {
                material->SetScalar(r.index, held);
                clamped = true;
            }
        }
    }
    if (!material->IsVariableSet(MV_DIFFUSE_MAP)) {
        LogSeamF(0, "GrassMaterialClass::OnFinalize-> diffuse texture for material %s must be defined",
                 material->GetName() ? material->GetName() : "");
        // The material takes over a reference of its own.
        Texture* white = m_pSystem ? m_pSystem->GetTexture(MV_WHITE_TEXTURE) : nullptr;
        if (white)
            white->AddRef();
        material->SetTexture(MV_DIFFUSE_MAP, white);
    }
    if (MaterialVarTexture* distribution = material->GetTexture(MV_DISTRIB_MAP))
        distribution->loadFlags |= TEXTURE_FLAG_DISTRIBUTION;
    material->ClearFlags(FLAGS_CLEARED);
    material->SetFlags(FLAGS_SET);
    material->DisablePass(PASS_AMBIENTDEPTH);
    material->SetSortType(SORT_GROUP);
    if (clamped)
        LogClampedMaterial(material);
    if (g_pGrassMaterialManager)
        g_pGrassMaterialManager->RebuildMaterial(material);
}

// --- drawing

void GrassMaterialClass::Stage(uint reg, const Vector4& v)
{
    Row(Renderer::m_VSConstants[reg], v.x, v.y, v.z, v.w);
}

void GrassMaterialClass::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    m_iPass = pass;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    r->SetRenderState(gfx::RS_ALPHAFUNC, CMP_GREATEREQUAL);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    MaterialFogParams fog{};
    if (!world.FogParams(&fog))
        fog = MaterialFogParams{};
    const auto fogBack = [&](float colour, bool given) {
        const float h = std::clamp(eye.z, -64000.0f, 64000.0f);
        return given ? Vector4(colour, colour, colour, h) : Vector4(fog.back.x, fog.back.y, fog.back.z, h);
    };
    switch (pass) {
    case PASS_DEPTH:
        r->SetDepthStencilState(DEPTH_TEST_WRITE, 0);
        r->SetBlendState(0, false);
        r->SetPixelShader(PS(m_pPSDepth, 1));
        r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
        break;
    case PASS_SHADOW:
    case PASS_SHADOWOMNI:
        r->SetDepthStencilState(DEPTH_TEST_WRITE, 0);
        r->SetBlendState(0, false);
        r->SetPixelShader(PS(m_pPSDepth, 0));
        r->SetVertexShader(m_pVSDepth);
        break;
    case PASS_AMBIENT: {
        if (m_Settings.depth) {
            r->SetDepthStencilState(DEPTH_TEST_NOWRITE, 0);
            r->SetBlendState(0, BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA));
        } else {
            r->SetDepthStencilState(DEPTH_TEST_WRITE, 0);
            r->SetBlendState(0, false);
        }
        r->SetPixelShader(m_pPS);
        r->SetTexture(6, world.PassTexture(MPT_SHADOWMAP));
        r->SetTexture(7, world.PassTexture(MPT_SHADOWROT));
        SendVS(r, 0, fog.color.x, fog.color.y, fog.color.z, fog.color.w);
        const Vector4 back = fogBack(0.0f, false);
        SendVS(r, 1, back.x, back.y, back.z, back.w);
        SendVS(r, 2, fog.lerp.x, fog.lerp.y, fog.lerp.z, fog.lerp.w);
        SendVS(r, 3, fog.mainDir.x, fog.mainDir.y, fog.mainDir.z, fog.mainDir.w);
        MaterialSun sun;
        if (!world.Sun(&sun))
            sun = MaterialSun();
        const Vector4 sunColour = V4(sun.diffuse);
        SendPS(r, 5, sunColour.x, sunColour.y, sunColour.z, sunColour.w);
        SendPS(r, 6, sun.ambient.r, sun.ambient.g, sun.ambient.b, 0.0f);
        SendVS(r, 12, sun.ambient.r, sun.ambient.g, sun.ambient.b, 0.0f);
        const Vector4& terrainShadow = m_pSystem->GetVector(MV_TERRAIN_SHADOW);
        SendVS(r, 24, terrainShadow.x, terrainShadow.y, terrainShadow.z, terrainShadow.w);
        r->SetVertexShaderConstantF(25, m_pSystem->GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[0].m[0], 6);
        r->SetPixelShaderConstant(1, m_pSystem->GetVector(MV_SHADOWMAP_PARAMS));
        r->SetVertexTexture(3, m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP));
        break;
    }
    case PASS_DIFFUSESPECULAR: {
        r->SetDepthStencilState(DEPTH_TEST_NOWRITE, 0);
        r->SetBlendState(0, BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_ONE));
        r->SetTexture(6, world.PassTexture(MPT_OMNISHADOWMAP));
        r->SetTexture(7, world.PassTexture(MPT_OMNISHADOWROT));
        SendVS(r, 0, 0.0f, 0.0f, 0.0f, fog.color.w);
        const Vector4 back = fogBack(0.0f, true);
        SendVS(r, 1, back.x, back.y, back.z, back.w);
        SendVS(r, 2, fog.lerp.x, fog.lerp.y, fog.lerp.z, fog.lerp.w);
        SendVS(r, 3, fog.mainDir.x, fog.mainDir.y, fog.mainDir.z, fog.mainDir.w);
        break;
    }
    default:
        break;
    }
    r->SetRenderState(gfx::RS_ALPHAREF, pass == PASS_DEPTH || m_Settings.depth == 0 ? 128u : 1u);
    if (pass == PASS_AMBIENT || pass == PASS_DIFFUSESPECULAR) {
        r->SetSamplerAddressState(0, m_AddressStates[3]);
        r->SetSamplerAddressState(1, m_AddressStates[3]);
    }
    r->SetSamplerFilterState(2, SAMPLERFILTER_TRILINEAR);
    r->SetVertexSamplerFilterState(0, SAMPLERFILTER_LINEARMIN);
    r->SetVertexSamplerFilterState(1, SAMPLERFILTER_LINEARMIN);
    r->SetVertexSamplerFilterState(2, SAMPLERFILTER_POINT);
    const Texture* shadow = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
    const bool r32f = shadow && static_cast<uint>(shadow->GetFormat()) == gfx::FMT_R32F;
    r->SetVertexSamplerFilterState(3, r32f ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
    r->SetVertexShaderConstantF(16, &m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m[0][0], 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    SendVS(r, 50, eye.x, eye.y, eye.z, eye.w);
    SendVS(r, 49, 1.0f / 600.0f, 1.0f / 14400.0f, 600.0f, 0.0f);
    r->SetSamplerAddressState(2, SAS_WRAP_CLAMP);
    r->SetVertexDeclaration(m_iDeclaration);
}

uint GrassMaterialClass::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* data)
{
    const MaterialHost& world = MaterialHost::Of(host);
    m_iLastTile = 0xFFFFFFFFu;
    m_pLastBlock = nullptr;
    m_bLastValid = false;
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    const TextureMap* distrMap = material->GetTextureMap(MV_DISTRIB_MAP, host, nullptr);
    Texture* distribution = distrMap ? distrMap->texture : nullptr;
    m_bDistribution = distribution != nullptr;
    const int distr = m_bDistribution ? 1 : 0;
    switch (pass) {
    case PASS_DEPTH:
    case PASS_SHADOW:
    case PASS_SHADOWOMNI:
        r->SetVertexShader(m_bDistribution ? m_pVSDepthDistr : m_pVSDepth);
        break;
    case PASS_AMBIENT:
    case PASS_AMBIENTDEPTH: {
        r->SetVertexShader(VS(m_pVS, distr));
        MaterialAmbientColors colours;
        if (!world.AmbientColors(GetContext(), &colours))
            colours = MaterialAmbientColors();
        SendPS(r, 4, colours.ambient.r, colours.ambient.g, colours.ambient.b,
               material->GetScalarDef(MV_SHADOW_POWER, 0.8f));
        break;
    }
    case PASS_DIFFUSESPECULAR: {
        MaterialLightParams light;
        const bool hasLight = PassLight(world, data, &light);
        MaterialLightExtras extras;
        if (!(hasLight && world.LightExtras(data, &extras)))
            extras = MaterialLightExtras();
        const float invRadius = light.radius > 0.0f ? 1.0f / light.radius : 0.0f;
        SendVS(r, 72, light.position.x, light.position.y, light.position.z, invRadius);
        const bool projected = extras.projected != nullptr;
        if (projected) {
            r->SetVertexShaderConstantF(76, extras.projection[0], 3);
            r->SetTexture(3, extras.projected);
        }
        float coneTerm = 0.0f;
        uint variant = projected ? 1 : 0;
        if (light.type != 2) {
            const float cone = std::min(light.cone, 0.99f);
            SendPS(r, 26, light.direction.x, light.direction.y, light.direction.z, 1.0f / (1.0f - cone));
            coneTerm = -cone / (1.0f - cone);
            variant = projected ? 3 : 2;
        }
        SendPS(r, 22, light.diffuse.r, light.diffuse.g, light.diffuse.b, coneTerm);
        r->SetPixelShader(m_pPSLight[variant]);
        r->SetVertexShader(VS(m_pVSLight[variant], 1, distr));
        break;
    }
    default:
        break;
    }
    const TextureMap* diffuse = material->GetTextureMap(MV_DIFFUSE_MAP, host, nullptr);
    r->SetTexture(2, diffuse ? diffuse->texture : nullptr);
    r->SetVertexTexture(2, distribution);
    const float texPlants = static_cast<float>(std::max(material->GetInteger(MV_PLANTS_IN_MAP), 1));
    const float uvScale = material->GetScalarDef(MV_DISTRIB_UV_SCALE, 3200.0f);
    SendVS(r, 53, uvScale != 0.0f ? 1.0f / uvScale : 0.0f, material->GetScalarDef(MV_WIND_LOCALCIRC, 0.5f),
           texPlants, 1.0f / texPlants);
    SendVS(r, 51, material->GetScalarDef(MV_WIND_GLOBAL, 1.0f) * 5.0f, material->GetScalarDef(MV_WIND_LOCAL, 1.0f),
           material->GetScalarDef(MV_WIND_LIGHT, 0.1f) * 0.2f,
           static_cast<float>(world.WorldTime() * 2.5 * material->GetScalarDef(MV_WIND_LOCALSPD, 1.0f)));
    return 1;
}

void GrassMaterialClass::SetModel(const MaterialHost* host, PassType pass, DrawnObject* object)
{
    MaterialClass::SetModel(host, pass, object);
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    TerrainDrawSource* source = world.DrawnTerrain(object);
    if (!r || !source)
        return;
    const uint frame = world.FrameCount();
    if (frame != m_iCheckedFrame) {
        m_iCheckedFrame = frame;
        source->CheckTextureDetail(world.TextureDetail());
    }
    TerrainDrawRecord record;
    source->GetDrawRecord(&record);
    Texture* height = record.heightTexture;
    r->SetVertexTexture(0, height);
    const float w = height ? static_cast<float>(height->GetWidth()) : 1.0f;
    const float h = height ? static_cast<float>(height->GetHeight()) : 1.0f;
    const float unit = record.unitScale;
    // The terrain's own box; another source spans its height texture.
    AAB box(record.translation.x, record.translation.y, 0.0f, record.translation.x + (w - 1.0f) * unit,
            record.translation.y + (h - 1.0f) * unit, 0.0f);
    if (const auto* terrain = dynamic_cast<const Terrain*>(source))
        box = terrain->GetBoundingBox();
    const float dx = box.max.x - box.min.x, dy = box.max.y - box.min.y;
    SendVS(r, 52, m_Settings.fadeScale, m_Settings.fadeOffset, 0.5f / w, 0.5f / h);
    SendVS(r, 54, unit != 0.0f ? 1.0f / (unit * w) : 0.0f, unit != 0.0f ? 1.0f / (unit * h) : 0.0f,
           record.translation.z, static_cast<float>(world.WorldTime()));
    SendVS(r, 80, box.min.x, box.min.y, dx != 0.0f ? w / dx : 0.0f, dy != 0.0f ? h / dy : 0.0f);
}

void GrassMaterialClass::RenderPass(const MaterialHost* host, PassType, Material*, IMesh* mesh, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    const auto* entry = mesh ? static_cast<const ClusterMaterialEntry*>(world.MeshUserData(mesh)) : nullptr;
    if (!r || !entry)
        return;
    Stage(55, entry->origin);
    Stage(56, entry->sizeOverlap);
    Stage(57, entry->layerMask);
    Stage(58, entry->orientation);
    for (uint i = 0; i < 4; ++i)
        Stage(59 + i, entry->wind[i]);
    if (!m_bLastValid || entry->block != m_pLastBlock) {
        m_pLastBlock = entry->block;
        Stage(63, entry->blockGrassLayer);
    }
    if (!m_bLastValid || entry->tile != m_iLastTile) {
        m_iLastTile = entry->tile;
        Stage(64, entry->tileSuperUV);
        Stage(65, entry->tileNormalUV);
        Stage(66, entry->tileOrigin);
        r->SetVertexTexture(1, entry->tileLayerTexture);
        r->SetTexture(0, entry->tileSuperTexture);
        r->SetTexture(1, entry->tileNormalTexture);
    }
    m_bLastValid = true;
    Renderer::m_iStartVSConstants = 55;
    Renderer::m_iNumVSConstants = 12;
    r->EndVertexShaderConstant();
    Renderer::m_iStartVSConstants = 0xFFFFFFFFu;
    if (entry->flattenRecent) {
        float cells[16][4];
        for (uint i = 0; i < 16; ++i)
            Row(cells[i], entry->flatten[i].x, entry->flatten[i].y, entry->flatten[i].z, entry->flatten[i].w);
        r->SetVertexShaderConstantF(84, cells[0], 16);
    }
    r->SetVertexShaderConstantB(0, entry->flattenRecent);
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->SetIndices(mesh->indexBuffer);
    m_pSystem->DrawIndexedMesh(mesh, true);
}

namespace {

// The material system makes the class by its row name.
[[maybe_unused]] const bool g_bGrassClassEntered = SetMaterialClassMaker(
    "GrassMaterialClass", [](MaterialSystem* system) -> MaterialClass* { return new GrassMaterialClass(system); });

} // namespace

} // namespace qlr
