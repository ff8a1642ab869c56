// "TerrainMaterial": the class object, its variables, the special materials,
// the shaders of every level, what a finished layer material gets, the
// statistics and the shadow map's full-target strip.
#include "materials/qlr_terraingenmaterial.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "common/qlr_defineset.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "math/qlr_random.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vertexdeclaration.h"

namespace qlr {

uint TerrainGenMaterial::MV_SPECULAR_POWER, TerrainGenMaterial::MV_SPECULAR_EXP, TerrainGenMaterial::MV_SPECULAR_BIAS,
    TerrainGenMaterial::MV_SPECULAR_SCALE, TerrainGenMaterial::MV_TEX_PROJECTION, TerrainGenMaterial::MV_TEX_SCALE_U,
    TerrainGenMaterial::MV_TEX_SCALE_V, TerrainGenMaterial::MV_PARALLAX_SCALE, TerrainGenMaterial::MV_DIFFUSE_MAP,
    TerrainGenMaterial::MV_NORMAL_MAP, TerrainGenMaterial::MV_ED_SUPERTEXTURE_MAP, TerrainGenMaterial::MV_ED_NORMAL_MAP,
    TerrainGenMaterial::MV_ED_NORMAL_WEIGHT, TerrainGenMaterial::MV_GRASS_MAT, TerrainGenMaterial::MV_SHADOW_POWER,
    TerrainGenMaterial::MV_DEBUG_COLOR, TerrainGenMaterial::MV_ED_HEIGHT_OFFSET, TerrainGenMaterial::MV_ED_SCALE_ST,
    TerrainGenMaterial::MV_ED_SCALE_NT, TerrainGenMaterial::MV_ED_GEN_SUPERTEXTURE, TerrainGenMaterial::MV_PARAM1,
    TerrainGenMaterial::MV_PARAM2, TerrainGenMaterial::MV_LAYERS;

namespace {

constexpr const char* kSuperTextureName = "__TerrainSuperTextureMaterial";
constexpr const char* kDebugName = "__TerrainDebugTextureMaterial";
constexpr const char* kDetailPrefix = "__TerrainDetailMaterial";
constexpr const char* kDefaultName = "terrain/default_material";

ParmEnum TerrainNamedValue(const char* name, int value)
{
    ParmEnum e{};
    e.name = name;
    e.value.i = value;
    return e;
}

const ParmEnum* const* ProjectionValues()
{
    static const ParmEnum items[2] = {TerrainNamedValue("$vertical", TerrainGenMaterial::PROJECTION_VERTICAL),
                                      TerrainNamedValue("$basic", TerrainGenMaterial::PROJECTION_BASIC)};
    static const ParmEnum* const list[3] = {&items[0], &items[1], nullptr};
    return list;
}

MaterialVarDef TerrainSlider(const char* name, const char* def, const char* range, const char* help)
{
    return MaterialVarDef(DVT_FLOAT, name, def, "slider", range, help);
}

MaterialVarDef TerrainTexture(const char* name, uint usage, const char* help)
{
    return MaterialVarDef(DVT_TEXTURE, name, "", "texture", nullptr, help, nullptr, usage);
}

const char* const kLayersOption[] = {"LAYERS[5]", nullptr};
const char* const kLitLayersOptions[] = {"SPOTL", "PROJL", "TLIGHTS[1]", "LAYERS[5]", nullptr};
const char* const kLevelDefines[4][2] = {{"OPT0", nullptr}, {"OPT1", nullptr}, {"OPT2", nullptr}, {"OPT3", nullptr}};

ISuperShader* LoadedSuperShader(MaterialSystem* system, const char* name, ProfileType profile,
                                const char* const* options, const char* const* defines)
{
    ISuperShader* shader = system->GetSuperShader(CStr(name), profile, options, defines);
    if (shader)
        shader->PreloadAll();
    return shader;
}

RenderShader* PlainShader(IRenderer* renderer, const char* name, ProfileType profile, const Define* defines = nullptr,
                          uint count = 0)
{
    return renderer ? renderer->GetShader(CStr(name), profile, defines, count) : nullptr;
}

} // namespace

int ParseTerrainDetail(const char* text, bool* repaired)
{
    *repaired = false;
    if (!text)
        return 0;
    // Leading blanks, a sign and digits; what follows is ignored. A number
    // past the range of any integer type counts as out of range on its side.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < 0 || value > static_cast<long long>(TerrainGenMaterial::TERRAIN_RENDER_MAX_LEVEL)) {
        *repaired = true;
        return value < 0 ? 0 : static_cast<int>(TerrainGenMaterial::TERRAIN_RENDER_MAX_LEVEL);
    }
    return static_cast<int>(value);
}

TerrainGenMaterial::TerrainGenMaterial(MaterialSystem* system) : MaterialClass(system)
{
    MV_SPECULAR_POWER =
        AddVarDef(TerrainSlider("specularpower", "1", "0 1 0.01",
                                "Exponent of specular term. Values 0.0-0.33-0.66-1.0 matches to 2-12-50-400"));
    MV_SPECULAR_EXP = AddVarDef(MaterialVarDef(DVT_FLOAT, "specularexp", "0", "none", nullptr, nullptr));
    MV_SPECULAR_BIAS = AddVarDef(
        TerrainSlider("specularbias", "0", "-1 1 0.01", "Bias of specular. When not set, its's just zero."));
    MV_SPECULAR_SCALE = AddVarDef(
        TerrainSlider("specularscale", "0", "0 5 0.01", "Multiplier for specular. When not set, its's 1."));
    MV_TEX_PROJECTION = AddVarDef(MaterialVarDef(DVT_INT, "projection", "$basic", "combobox", nullptr,
                                                 "Projection of texture", ProjectionValues()));
    MV_TEX_SCALE_U = AddVarDef(
        TerrainSlider("scaleu", "320", "1 32000 1", "Scale of U in engine units (32 = 1 texture per meter)"));
    MV_TEX_SCALE_V = AddVarDef(
        TerrainSlider("scalev", "320", "1 32000 1", "Scale of V in engine units (32 = 1 texture per meter)"));
    MV_PARALLAX_SCALE = AddVarDef(TerrainSlider("parallaxscale", "0", "0.0 0.1 0.0001",
                                                "Scale factor for parallax mapping. Depends on scale of UV."));
    MV_DIFFUSE_MAP = AddVarDef(TerrainTexture("diffusemap", 0, "Diffuse texture"));
    MV_NORMAL_MAP = AddVarDef(TerrainTexture("normalmap", 2, "Normalmap texture"));
    MV_ED_SUPERTEXTURE_MAP = AddVarDef(
        TerrainTexture("ed_supertexture_map", 7, "Emmission texture (is added to final lighting equations"));
    MV_ED_NORMAL_MAP =
        AddVarDef(TerrainTexture("ed_normal_map", 7, "Normal which is used to compute final normal"));
    MV_ED_NORMAL_WEIGHT =
        AddVarDef(TerrainSlider("ednormalweight", "0.0", "0 10 0.01", "Weight of normal map for normal texture"));
    MV_GRASS_MAT =
        AddVarDef(MaterialVarDef(DVT_STRING, "plantmat", "", "editbox", nullptr, "Definition of plant material"));
    MV_SHADOW_POWER = AddVarDef(TerrainSlider("shadowpower", "0.8", "0 1 0.01", "Power of received shadow"));
    MV_DEBUG_COLOR =
        AddVarDef(MaterialVarDef(DVT_COLOR, "debugcolor", "0 0 0 0", "color", nullptr, "Debug layers color"));
    MV_ED_HEIGHT_OFFSET = AddVarDef(TerrainSlider("ed_heightoffs", "0", "-100.0 100.0 0.1",
                                                  "TEST, height offset used when computing normal map"));
    MV_ED_SCALE_ST = AddVarDef(TerrainSlider("ed_scalest", "320", "32 320000.0 10",
                                             "scale (in engine units) when computing supertexture"));
    MV_ED_SCALE_NT = AddVarDef(
        TerrainSlider("ed_scalent", "320", "32 320000.0 10", "scale (in engine units) when computing normalmap"));
    MV_ED_GEN_SUPERTEXTURE = AddVarDef(
        MaterialVarDef(DVT_BOOL, "ed_gen_supertexture", "true", "checkbox", nullptr,
                       "when set (default), texture is used for supertexture generation (zero layer is used always!)"));
    MV_PARAM1 = AddVarDef(MaterialVarDef(DVT_INT, nullptr, "0", "none", nullptr, nullptr));
    MV_PARAM2 = AddVarDef(MaterialVarDef(DVT_INT, nullptr, "0", "none", nullptr, nullptr));
    MV_LAYERS = AddVarDef(MaterialVarDef(DVT_INT, nullptr, "0", "none", nullptr, nullptr));
}

TerrainGenMaterial::TerrainGenMaterial(const TerrainGenMaterial& other) = default;
TerrainGenMaterial& TerrainGenMaterial::operator=(const TerrainGenMaterial& other) = default;
TerrainGenMaterial::~TerrainGenMaterial() = default;

bool TerrainGenMaterial::HasType(CStr type) const
{
    return IsTypeOf(type, "TerrainMaterial");
}

bool TerrainGenMaterial::IsCompatible(const MaterialDescription& description)
{
    return description.className && std::strcmp(description.className, "TerrainMaterial") == 0;
}

int TerrainGenMaterial::OnInit(TiXmlElement* settings)
{
    m_iCurrentTile = NO_TILE;
    m_iRenderSettingLevel = NO_LEVEL;
    LoadSettingShaders(true);
    OnChangeSettings(settings);

    m_pSuperTextureMaterial = CreateUniqueMaterial(kSuperTextureName, -1);
    m_pDebugMaterial = CreateUniqueMaterial(kDebugName, -1);
    for (uint i = 0; i < NUM_DETAIL_MATERIALS; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%u", kDetailPrefix, i);
        m_pDetailMaterials[i] = CreateUniqueMaterial(name, static_cast<int>(i));
    }
    m_pDefaultMaterial = CreateUniqueMaterial(kDefaultName, -1);

    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (renderer) {
        VertexDeclaration floats;
        floats.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
        floats.End();
        m_iFloatDecl = renderer->CreateVertexDeclaration(floats);
        VertexDeclaration shorts;
        shorts.Append(0, DECLTYPE_SHORT2, DECLUSAGE_POSITION, 0);
        shorts.End();
        m_iShortDecl = renderer->CreateVertexDeclaration(shorts);
    }

    m_SuperPS.Reset(static_cast<PixelShader*>(PlainShader(renderer, "ps_terrain_super", PROFILE_PS_3_0)));
    m_SuperVS.Reset(static_cast<VertexShader*>(PlainShader(renderer, "vs_terrain_super", PROFILE_VS_3_0)));
    m_ColorPS.Reset(static_cast<PixelShader*>(PlainShader(renderer, "ps_color", PROFILE_PS_3_0)));
    m_TerrainShadowVS.Reset(static_cast<VertexShader*>(PlainShader(renderer, "vs_terrain_shadow", PROFILE_VS_3_0)));
    m_DepthVS.Reset(static_cast<VertexShader*>(PlainShader(renderer, "vs_terrain_depth", PROFILE_VS_3_0)));
    if (m_pSystem) {
        static const char* const linear[] = {"LINEAR", nullptr};
        static const char* const overlays[] = {"DEBUG_OVERLAYS[8]", nullptr};
        static const char* const litVS[] = {"PROJL", "TLIGHTS[1]", "LAYERS[5]", nullptr};
        static const char* const simplePS[] = {"SPOTL", "PROJL", "TLIGHTS[1]", nullptr};
        static const char* const simpleVS[] = {"PROJL", "TLIGHTS[1]", nullptr};
        static const char* const debugDefine[] = {"DEBUG", nullptr};
        static const char* const stexture[] = {"STEXTURE", nullptr};
        m_DepthPS.Reset(LoadedSuperShader(m_pSystem, "ps_terrain_depth", PROFILE_PS_3_0, linear, nullptr));
        m_DetailVS.Reset(LoadedSuperShader(m_pSystem, "vs_terrain_detail", PROFILE_VS_3_0, kLayersOption, nullptr));
        m_DetailDebugPS.Reset(
            LoadedSuperShader(m_pSystem, "ps_terrain_detail", PROFILE_PS_3_0, kLayersOption, debugDefine));
        m_DebugPS.Reset(LoadedSuperShader(m_pSystem, "ps_terrain_debug", PROFILE_PS_3_0, overlays, nullptr));
        m_DebugVS.Reset(LoadedSuperShader(m_pSystem, "vs_terrain_debug", PROFILE_VS_3_0, overlays, nullptr));
        m_LitDetailVS.Reset(LoadedSuperShader(m_pSystem, "Vs_terrain_detail", PROFILE_VS_3_0, litVS, nullptr));
        m_SimpleLightsPS.Reset(
            LoadedSuperShader(m_pSystem, "ps_terrain_simplelights", PROFILE_PS_3_0, simplePS, stexture));
        m_SimpleLightsVS.Reset(
            LoadedSuperShader(m_pSystem, "Vs_terrain_simplelights", PROFILE_VS_3_0, simpleVS, stexture));
    }
    InitTerrainShadow();
    return 0;
}

void TerrainGenMaterial::InitTerrainShadow()
{
    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    m_ShadowPS.Reset(static_cast<PixelShader*>(PlainShader(renderer, "ps_terrain_raycaster", PROFILE_PS_3_0)));
    const Define mask[1] = {Define("MASK")};
    m_ShadowPSBlur.Reset(static_cast<PixelShader*>(PlainShader(renderer, "ps_SGGaussBlur", PROFILE_PS_3_0, mask, 1)));
    m_ShadowVS.Reset(static_cast<VertexShader*>(PlainShader(renderer, "vs_terrain_raycaster", PROFILE_VS_3_0)));
    if (renderer) {
        VertexDeclaration d;
        d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
        d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
        d.End();
        m_iShadowVD = renderer->CreateVertexDeclaration(d);
    }
}

VertexBuffer* TerrainGenMaterial::GetTerrainShadowVB()
{
    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!m_ShadowVB) {
        if (!renderer)
            return nullptr;
        m_ShadowVB.Reset(renderer->CreateVertexBuffer(0, 4, 16, CStr("TerrainGenMaterial")));
        if (!m_ShadowVB)
            return nullptr;
        m_iShadowVBGeneration = 0xFFFFFFFFu;
    }
    if (m_ShadowVB->GetID() != m_iShadowVBGeneration) {
        // Position x, y and texture u, v of the strip over the whole target.
        static const float strip[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}};
        void* data = m_ShadowVB->Lock(0, 4, 0);
        if (!data)
            return m_ShadowVB.Get();
        std::memcpy(data, strip, sizeof strip);
        m_ShadowVB->Unlock();
        m_iShadowVBGeneration = m_ShadowVB->GetID();
    }
    return m_ShadowVB.Get();
}

void TerrainGenMaterial::LoadSettingShaders(bool all)
{
    if (!m_pSystem)
        return;
    const uint first = all ? 0 : m_iRenderSettingLevel;
    const uint last = all ? TERRAIN_RENDER_MAX_LEVEL : m_iRenderSettingLevel;
    for (uint level = first; level <= last && level <= TERRAIN_RENDER_MAX_LEVEL; ++level) {
        m_DetailPS.Reset(
            LoadedSuperShader(m_pSystem, "ps_terrain_detail", PROFILE_PS_3_0, kLayersOption, kLevelDefines[level]));
        m_LitDetailPS.Reset(
            LoadedSuperShader(m_pSystem, "ps_terrain_detail", PROFILE_PS_3_0, kLitLayersOptions, kLevelDefines[level]));
    }
}

bool TerrainGenMaterial::OnChangeSettings(TiXmlElement* settings)
{
    int level = 1;
    if (TiXmlElement* render = settings ? settings->FindOrCreateChildElement("render") : nullptr) {
        const char* text = render->Attribute("terraindetail", static_cast<const char*>(nullptr)).cstr();
        if (!text)
            text = render->SetAttribute("terraindetail", "1").cstr();
        bool repaired = false;
        level = ParseTerrainDetail(text, &repaired);
        if (repaired) {
            char written[4];
            std::snprintf(written, sizeof written, "%d", level);
            render->SetAttribute("terraindetail", written);
        }
    }
    if (static_cast<uint>(level) != m_iRenderSettingLevel) {
        m_iRenderSettingLevel = static_cast<uint>(level);
        LoadSettingShaders(false);
    }
    return true;
}

Material* TerrainGenMaterial::CreateUniqueMaterial(const char* name, int layers)
{
    if (!m_pSystem)
        return nullptr;
    if (Material* existing = m_pSystem->FindMaterial(CStr(name))) {
        // The registry keeps it: the lookup's reference goes back.
        existing->Release();
        return existing;
    }
    // The registry holds the new material's only reference; a material the
    // class refuses goes with it.
    Material* material = m_pSystem->GetMaterial(CStr(name));
    if (!material)
        return nullptr;
    if (!material->SetMaterialClass(this)) {
        LogSeamF(4, "TerrainGenMaterial : Cannot create one of default materials (%s)", name);
        material->Release();
        return nullptr;
    }
    if (std::strcmp(name, kDefaultName) == 0) {
        const char* names[] = {CStr("textures/default").Static().cstr()};
        material->SetTexture(MV_DIFFUSE_MAP, names, 1, 0);
        material->SetScalar(MV_TEX_SCALE_U, 640.0f);
        material->SetScalar(MV_TEX_SCALE_V, 640.0f);
    }
    material->SetInteger(MV_LAYERS, layers);
    material->Finalize();
    return material;
}

float TerrainGenMaterial::SpecularExponent(float power)
{
    static const float points[4] = {2.0f, 12.0f, 50.0f, 400.0f};
    const float p = std::clamp(std::isfinite(power) ? power : 0.0f, 0.0f, 1.0f) * 3.0f;
    const uint i = std::min(static_cast<uint>(p), 2u);
    const float t = p - static_cast<float>(i);
    return points[i] + (points[i + 1] - points[i]) * t;
}

void TerrainGenMaterial::OnMaterialFinalize(Material* material)
{
    if (!material)
        return;
    if (!material->IsVariableSet(MV_DEBUG_COLOR)) {
        const float r = NextRandomUnit();
        const float g = NextRandomUnit();
        const float b = NextRandomUnit();
        material->SetColor(MV_DEBUG_COLOR, FColor{r, g, b, 1.0f});
    }
    if (!material->IsVariableSet(MV_ED_GEN_SUPERTEXTURE))
        material->SetBoolean(MV_ED_GEN_SUPERTEXTURE, true);
    const struct {
        uint index;
        float value;
    } defaults[] = {{MV_ED_SCALE_NT, 320.0f},   {MV_ED_SCALE_ST, 320.0f},   {MV_ED_HEIGHT_OFFSET, 0.0f},
                    {MV_ED_NORMAL_WEIGHT, 0.0f}, {MV_SPECULAR_BIAS, 0.0f}, {MV_SPECULAR_SCALE, 1.0f}};
    for (const auto& d : defaults)
        if (!material->IsVariableSet(d.index))
            material->SetScalar(d.index, d.value);

    if (!material->IsVariableSet(MV_PARALLAX_SCALE) || !(material->GetScalar(MV_PARALLAX_SCALE) >= 0.00001f))
        material->SetScalar(MV_PARALLAX_SCALE, 0.0f);
    if (material->IsVariableSet(MV_TEX_PROJECTION)) {
        if (std::fabs(material->GetScalar(MV_PARALLAX_SCALE)) > 0.0001f) {
            LogSeamF(0, "TerrainMaterial %s : vertical material defined with parallax, disabling parallax effect",
                     material->GetName() ? material->GetName() : "");
            material->SetScalar(MV_PARALLAX_SCALE, 0.0f);
        }
    } else {
        material->SetInteger(MV_TEX_PROJECTION, PROJECTION_BASIC);
    }
    // A scale the mapping divides by: one that is no positive number takes
    // the default, as an unset one does.
    for (uint index : {MV_TEX_SCALE_U, MV_TEX_SCALE_V})
        if (!material->IsVariableSet(index) || !(material->GetScalar(index) > 0.0f))
            material->SetScalar(index, 320.0f);

    if (material->IsVariableSet(MV_SPECULAR_POWER)) {
        material->SetFlags(FLAG_SPECULAR);
    } else {
        material->SetScalar(MV_SPECULAR_POWER, 0.0f);
        material->ClearFlags(FLAG_SPECULAR);
    }
    if (!material->IsVariableSet(MV_SHADOW_POWER))
        material->SetDefaultValue(MV_SHADOW_POWER);
    material->SetScalar(MV_SPECULAR_EXP, SpecularExponent(material->GetScalar(MV_SPECULAR_POWER)));

    if (material->IsVariableSet(MV_GRASS_MAT) && m_pSystem) {
        const char* plant = material->GetString(MV_GRASS_MAT);
        Material* grass = plant && plant[0] ? m_pSystem->FindMaterial(CStr(plant)) : nullptr;
        if (grass) {
            const MaterialClass* cls = grass->GetMaterialClass();
            if (!cls || std::strcmp(cls->GetName(), "Grass") != 0) {
                LogSeamF(0, "The material %s is not grass material !!!", plant);
                material->UnsetVariable(MV_GRASS_MAT);
            }
            grass->Release();
        }
    }

    const char* name = material->GetName() ? material->GetName() : "";
    const bool super = std::strcmp(name, kSuperTextureName) == 0;
    if (super) {
        material->SetFlags(FLAG_SUPERTEXTURE);
    } else {
        material->ClearFlags(FLAG_SUPERTEXTURE);
        material->SetPassMask(static_cast<ushort>(material->GetPassMask() & ~0xEu));
    }
    material->SetFlags(FLAGS_TERRAIN);

    const bool special = super || std::strcmp(name, kDebugName) == 0 || std::strcmp(name, kDefaultName) == 0 ||
                         std::strncmp(name, kDetailPrefix, std::strlen(kDetailPrefix)) == 0;
    const MaterialVarTexture* diffuse = material->GetTexture(MV_DIFFUSE_MAP);
    const TextureMap* map = diffuse && diffuse->count ? diffuse->Entry(0) : nullptr;
    const bool hasDiffuse = map && ((map->name && map->name[0]) || map->texture);
    if (!special && !hasDiffuse) {
        LogSeamF(0, "TerrainMaterial %s : Diffuse texture is not defined", name);
        const char* names[] = {CStr("textures/default").Static().cstr()};
        material->SetTexture(MV_DIFFUSE_MAP, names, 1, 0);
    }
}

void TerrainGenMaterial::BeginFrame()
{
    MaterialClass::BeginFrame();
    m_Stats = {};
}

char* TerrainGenMaterial::GetStatString(char* buffer, size_t size) const
{
    if (!buffer || !size)
        return buffer;
    const uint* c = m_Stats.counters;
    std::snprintf(buffer, size, "Lights TColl %f|TRen %f|P%d|S%d|PP%d|SP%d|SP%d|SS%d|SPP%d|SSP%d|DIP %d|Simple DIP %d",
                  static_cast<double>(m_Stats.floats[0]), static_cast<double>(m_Stats.floats[1]), int(c[0]), int(c[1]),
                  int(c[2]), int(c[3]), int(c[4]), int(c[5]), int(c[6]), int(c[7]), int(c[8]), int(c[9]));
    return buffer;
}

} // namespace qlr
