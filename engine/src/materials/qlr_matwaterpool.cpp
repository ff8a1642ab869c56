// "WaterPool": variables, the shader families of both quality levels, the
// "oceandetail" setting, finalisation and the pass state; the per-material
// constants are in qlr_matwaterpoolpass.cpp.
#include "materials/qlr_matwaterpool.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "files/qlr_xml.h"
#include "materials/qlr_fogblend.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matvertexlit.h"
#include "materials/qlr_oceanmat.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint MatWaterPool::MV_COLOR, MatWaterPool::MV_EMISSIVE, MatWaterPool::MV_EMISSIVE_USER_FOAM,
    MatWaterPool::MV_WATER_EXT, MatWaterPool::MV_DEPTH_BLEND, MatWaterPool::MV_WIND_INFL,
    MatWaterPool::MV_WIND_WAVES, MatWaterPool::MV_NORMAL_MAP, MatWaterPool::MV_MAPPING,
    MatWaterPool::MV_NORMAL_POWER, MatWaterPool::MV_SPEC_NORMAL_MUL, MatWaterPool::MV_NORMAL_DEPTH_BLEND,
    MatWaterPool::MV_REFL_COLOR, MatWaterPool::MV_REFL_AMOUNT, MatWaterPool::MV_FRESNEL,
    MatWaterPool::MV_REFRACT_OFFSET, MatWaterPool::MV_REFRACT_SCALE, MatWaterPool::MV_CHROMATIC,
    MatWaterPool::MV_SHININESS, MatWaterPool::MV_SUN_INFLUENCE, MatWaterPool::MV_SHADOW_POWER,
    MatWaterPool::MV_LOCAL_LIGHT, MatWaterPool::MV_CAUSTIC_MAP, MatWaterPool::MV_CAUSTIC, MatWaterPool::MV_WETFLOOR,
    MatWaterPool::MV_FOAM_MAP, MatWaterPool::MV_FOAM_BLEND, MatWaterPool::MV_FOAM_MAPPING,
    MatWaterPool::MV_FOAM_NORMALMOVE, MatWaterPool::MV_FOAM_POWER, MatWaterPool::MV_FOAM_COLOR,
    MatWaterPool::MV_USER_NORMALTEX, MatWaterPool::MV_USER_COLORTEX, MatWaterPool::MV_USER_MAPPING,
    MatWaterPool::MV_USER_BLEND, MatWaterPool::MV_USER_SHARPNESS, MatWaterPool::MV_USER_TEX_MOVE,
    MatWaterPool::MV_USER_NORMAL_INF, MatWaterPool::MV_TERRAIN, MatWaterPool::MV_TEMP_MOVE,
    MatWaterPool::MV_TEMP_LASTFRAME, MatWaterPool::MV_ENVIRONMENT_MAP;

namespace {

// Material flag 13: a translucent surface the pipeline sorts among the decals.
constexpr uint CLEARED_FLAGS = MF_CULLING | MF_ZWRITE;
constexpr uint SET_FLAGS = MF_SHADOWRECEIVER | MF_SORTNOTOPAQUE | MF_ZENABLE;
constexpr int SORT_BIAS = 13;
// No material means magnitudes beyond this; products of two of them stay
// far below the float range.
constexpr float VALUE_LIMIT = 1.0e6f;
// The smallest magnitude of a texture scale or of the aberration, whose
// reciprocals go to the shaders.
constexpr float MIN_SCALE = 0.01f;

const char* const VS_OPTIONS[] = {"TC2", nullptr};
const char* const NO_OPTIONS[] = {nullptr};

const char* const OPT0_PLAIN[] = {"OPT0", nullptr};
const char* const OPT0_TERRAIN[] = {"OPT0", "TERRAIN", nullptr};
const char* const OPT0_TERRAIN_LIGHT[] = {"OPT0", "TERRAIN", "LIGHT", nullptr};
const char* const OPT0_LIGHT[] = {"OPT0", "LIGHT", nullptr};
const char* const OPT1_PLAIN[] = {"OPT1", nullptr};
const char* const OPT1_TERRAIN[] = {"OPT1", "TERRAIN", nullptr};
const char* const OPT1_TERRAIN_LIGHT[] = {"OPT1", "TERRAIN", "LIGHT", nullptr};
const char* const OPT1_LIGHT[] = {"OPT1", "LIGHT", nullptr};

// The eight families of each level, in the order of the class's references.
const SuperShaderKey LEVEL_SHADERS[2][MatWaterPool::NUM_SHADERS] = {
    {
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT0_PLAIN},
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT0_TERRAIN},
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT0_TERRAIN_LIGHT},
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT0_LIGHT},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT0_PLAIN},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT0_TERRAIN},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT0_LIGHT},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT0_TERRAIN_LIGHT},
    },
    {
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT1_PLAIN},
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT1_TERRAIN},
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT1_TERRAIN_LIGHT},
        {"vs_waterpool", PROFILE_VS_3_0, VS_OPTIONS, OPT1_LIGHT},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT1_PLAIN},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT1_TERRAIN},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT1_LIGHT},
        {"ps_waterpool", PROFILE_PS_3_0, NO_OPTIONS, OPT1_TERRAIN_LIGHT},
    },
};

void SendRow(Renderer* r, bool pixel, uint reg, float x, float y, float z, float w)
{
    float row[4];
    Row(row, x, y, z, w);
    if (pixel)
        r->SetPixelShaderConstantF(reg, row, 1);
    else
        r->SetVertexShaderConstantF(reg, row, 1);
}

// The far-plane corners in normalised device coordinates.
const Vector3* FarCorners()
{
    static const Vector3 corners[4] = {Vector3(-1, -1, 1), Vector3(1, -1, 1), Vector3(-1, 1, 1), Vector3(1, 1, 1)};
    return corners;
}

// Limits a value into [low, high] (low for a NaN); true when it changed.
bool LimitInto(float& v, float low, float high)
{
    const float was = v;
    v = !(v >= low) ? low : (v > high ? high : v);
    return v != was;
}

} // namespace

MatWaterPool::MatWaterPool(MaterialSystem* system) : MaterialClass(system)
{
    const ParmEnum* const* sources = MaterialEnums::EnvironmentSources();
    MV_COLOR = AddVarDef(MaterialVarDef(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "Color of water"));
    MV_EMISSIVE =
        AddVarDef(MaterialVarDef(DVT_COLOR, "emissive", "0 0 0 0", "color", nullptr, "Emissive color of water"));
    MV_EMISSIVE_USER_FOAM = AddVarDef(MaterialVarDef(DVT_COLOR, "emissiveuser", "0 0 0 0", "color", nullptr,
                                                     "Emissive color of foam and user texture"));
    MV_WATER_EXT = AddVarDef(MaterialVarDef(DVT_FLOAT, "waterextinction", "20", "slider", "1 1000 1",
                                            "Extinction factor of water (simply, the translucency ;-) )"));
    MV_DEPTH_BLEND = AddVarDef(MaterialVarDef(DVT_FLOAT, "depthblend", "10.0", "slider", "1 320 1",
                                              "Blend of geometry according the terrain"));
    MV_WIND_INFL = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "windinfl", "0.5", "slider", "0 10 0.1", "Wind influence to move of water"));
    MV_WIND_WAVES = AddVarDef(MaterialVarDef(DVT_FLOAT, "windwaves", "1.0", "slider", "0 10 0.1", "Waves speed"));
    MV_NORMAL_MAP = AddVarDef(
        MaterialVarDef(DVT_TEXTURE, "normalmap", "", "texture", nullptr, "Normal map", nullptr, TEXUSAGE_NORMALMAP));
    MV_MAPPING = AddVarDef(MaterialVarDef(DVT_FLOAT, "texmapping", "1.0", "slider", "0.01 5 0.01",
                                          "Scale of normal texture mapping, 1 = exact object UV"));
    MV_NORMAL_POWER = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "normalpower", "4.0", "slider", "0.4 20 0.01", "Intensity of computed normal"));
    MV_SPEC_NORMAL_MUL = AddVarDef(MaterialVarDef(DVT_FLOAT, "specnormalmul", "0.5", "slider", "0.2 2.0 0.01",
                                                  "Normal multiplier to have more destructed specular"));
    MV_NORMAL_DEPTH_BLEND = AddVarDef(MaterialVarDef(DVT_FLOAT, "nrmdepthblend", "0.0", "slider", "1 128 0.1",
                                                     "Normal lowering according the depth of terrain"));
    MV_REFL_COLOR =
        AddVarDef(MaterialVarDef(DVT_COLOR, "reflectioncolor", "1 1 1 1", "color", nullptr, "Reflection color"));
    MV_REFL_AMOUNT = AddVarDef(MaterialVarDef(DVT_FLOAT, "reflamount", "0.8", "slider", "0.0 1.0 0.01",
                                              "Reflection amount between color and reflection"));
    MV_FRESNEL = AddVarDef(MaterialVarDef(DVT_FLOAT, "fresnel", "0.0", "slider", "0.0 1.0 0.01", "Fresnel bias"));
    MV_REFRACT_OFFSET = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "refractoffset", "0.001", "slider", "0 1 0.001", "Offset of refraction"));
    MV_REFRACT_SCALE = AddVarDef(MaterialVarDef(DVT_FLOAT, "refractscale", "0.05", "slider", "0 10 0.001",
                                                "Scale of refraction, multiplied by deepness <0, 1>"));
    MV_CHROMATIC = AddVarDef(MaterialVarDef(DVT_FLOAT, "chromaberation", "1.0", "slider", "0.01 1 0.01",
                                            "Chromatic aberation when refracting (1 = nothing)"));
    MV_SHININESS = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "sunpower", "128", "slider", "2 2048 1.0", "Pow shininess of reflection."));
    MV_SUN_INFLUENCE = AddVarDef(MaterialVarDef(DVT_FLOAT, "suninfluence", "4", "slider", "0 100 0.01",
                                                "Sun influence to global reflect color."));
    MV_SHADOW_POWER =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "shadowpower", "0.8", "slider", "0 1 0.01", "Power of received shadow"));
    MV_LOCAL_LIGHT = AddVarDef(MaterialVarDef(DVT_FLOAT, "locallight", "0.25", "slider", "0.0 1.0 0.001",
                                              "How much local light influences the color"));
    MV_CAUSTIC_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "causticmap", "", "texture", nullptr, "caustic map"));
    MV_CAUSTIC =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "caustic", "0.5", "slider", "0 3 0.01", "Amount of caustic effect."));
    MV_WETFLOOR = AddVarDef(MaterialVarDef(DVT_FLOAT, "wet", "0.8", "slider", "0 2 0.01",
                                           "Amount of wet effect -> luminance multiplier."));
    MV_FOAM_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "foammap", "", "texture", nullptr, "Foam map"));
    MV_FOAM_BLEND = AddVarDef(MaterialVarDef(DVT_FLOAT, "foamblend", "32", "slider", "1 640 1",
                                             "Foam depth blending according the terrain"));
    MV_FOAM_MAPPING = AddVarDef(MaterialVarDef(DVT_FLOAT, "foammapping", "1.0", "slider", "0.01 5 0.01",
                                               "Scale of foam texture mapping, 1 = exact object UV"));
    MV_FOAM_NORMALMOVE = AddVarDef(MaterialVarDef(DVT_FLOAT, "foamnormalmove", "0.005", "slider", "0.0 0.5 0.001",
                                                  "Scale of foam move according normal"));
    MV_FOAM_POWER =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "foampower", "0.0", "slider", "0.0 2 0.01", "Power of foam"));
    MV_FOAM_COLOR = AddVarDef(MaterialVarDef(DVT_COLOR, "foamcolor", "1 1 1 1", "color", nullptr, "Color of foam"));
    MV_USER_NORMALTEX = AddVarDef(MaterialVarDef(DVT_TEXTURE, "usernormalmap", "", "texture", nullptr,
                                                 "Normal map of user texture", nullptr, TEXUSAGE_NORMALMAP));
    MV_USER_COLORTEX =
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "usercolormap", "", "texture", nullptr, "Color map of user texture"));
    MV_USER_MAPPING = AddVarDef(MaterialVarDef(DVT_FLOAT, "usermapping", "1.0", "slider", "0.01 5 0.01",
                                               "Scale of user texture mapping, 1 = exact object UV"));
    MV_USER_BLEND = AddVarDef(MaterialVarDef(DVT_FLOAT, "userblend", "32.0", "slider", "-640 640 1",
                                             "Blend of geometry according the depth in units"));
    MV_USER_SHARPNESS =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "userpower", "32.0", "slider", "0 5 0.01", "Sharpness of blend"));
    MV_USER_TEX_MOVE =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "usernrmmove", "0.0", "slider", "0 1 0.001", "user move of texture"));
    MV_USER_NORMAL_INF = AddVarDef(MaterialVarDef(DVT_FLOAT, "usernrminfl", "0.0", "slider", "0 1 0.001",
                                                  "water normal influence to user normal"));
    MV_TERRAIN = AddVarDef(MaterialVarDef(DVT_UNNAMED_12, "terrain", nullptr, "editbox", nullptr,
                                          "Exclusively used by WaterModel::Terrain"));
    // The accumulated wave movement (x, y: offset, z: time of the last
    // update) and the pipeline frame of the last update.
    MV_TEMP_MOVE = AddVarDef(MaterialVarDef(DVT_VECTOR, nullptr, nullptr, nullptr, nullptr, nullptr));
    MV_TEMP_LASTFRAME = AddVarDef(MaterialVarDef(DVT_INT, nullptr, nullptr, nullptr, nullptr, nullptr));
    MV_ENVIRONMENT_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "envmap", "", "texture", nullptr,
                                                  "Environment texture", sources, TEXUSAGE_ENVCUBE));
}

bool MatWaterPool::HasType(CStr type) const
{
    return IsTypeOf(type, "WaterPool");
}

bool MatWaterPool::IsCompatible(const MaterialDescription& description)
{
    if (!description.className || std::strcmp(description.className, "WaterPool") == 0)
        return true;
    return (description.creationFlags & 0x84u) == 0;
}

int MatWaterPool::OnInit(TiXmlElement* settings)
{
    if (IRenderer* renderer = RendererOf(m_pSystem)) {
        VertexDeclaration d;
        AppendPosition(d, true, DECLTYPE_UBYTE4N);
        d.Append(0, DECLTYPE_UBYTE4N, DECLUSAGE_NORMAL, 0);
        d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 0);
        VertexDeclaration two = d;
        m_Declarations[DECL_ONE_UV] = MakeDeclaration(renderer, d);
        two.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 1);
        m_Declarations[DECL_TWO_UV] = MakeDeclaration(renderer, two);
    }
    m_iLevel = -1;
    LoadSettingShaders(true);
    OnChangeSettings(settings);
    return 0;
}

void MatWaterPool::LoadSettingShaders(bool allLevels)
{
    if (!m_pSystem || !m_pSystem->GetRenderer())
        return;
    const int first = allLevels ? 0 : m_iLevel;
    const int last = allLevels ? WATER_RENDER_MAX_LEVEL : m_iLevel;
    for (int level = first; level <= last; ++level)
        if (level >= 0 && level <= WATER_RENDER_MAX_LEVEL)
            RequestSuperShaders(m_pSystem, m_Shaders, LEVEL_SHADERS[level], NUM_SHADERS);
}

bool MatWaterPool::OnChangeSettings(TiXmlElement* settings)
{
    const int level = ReadOceanDetailLevel(settings);
    if (level != m_iLevel) {
        m_iLevel = level;
        LoadSettingShaders(false);
    }
    return true;
}

void MatWaterPool::OnMaterialFinalize(Material* material)
{
    bool clamped = ClampNonFiniteValues(this, material);
    material->SetVector(MV_TEMP_MOVE, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    material->SetInteger(MV_TEMP_LASTFRAME, 0);
    if (!material->IsVariableSet(MV_TERRAIN))
        material->SetPointer(MV_TERRAIN, nullptr);
    for (uint index : {MV_WIND_INFL,          MV_WIND_WAVES,    MV_REFL_AMOUNT,
                       MV_LOCAL_LIGHT,        MV_COLOR,         MV_EMISSIVE,
                       MV_EMISSIVE_USER_FOAM, MV_MAPPING,       MV_REFRACT_OFFSET,
                       MV_REFRACT_SCALE,      MV_WATER_EXT,     MV_SHADOW_POWER,
                       MV_REFL_COLOR,         MV_SHININESS,     MV_SUN_INFLUENCE,
                       MV_NORMAL_POWER,       MV_DEPTH_BLEND,   MV_NORMAL_DEPTH_BLEND,
                       MV_SPEC_NORMAL_MUL,    MV_FOAM_BLEND,    MV_FOAM_MAPPING,
                       MV_FOAM_NORMALMOVE,    MV_FOAM_COLOR,    MV_FOAM_POWER,
                       MV_WETFLOOR,           MV_FRESNEL,       MV_USER_BLEND,
                       MV_USER_MAPPING,       MV_USER_TEX_MOVE, MV_USER_SHARPNESS,
                       MV_USER_NORMAL_INF,    MV_CHROMATIC,     MV_CAUSTIC})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);

    // Values whose constants would not be finite numbers: a texture scale
    // or an aberration of (nearly) 0 goes to the shaders as its reciprocal,
    // and magnitudes beyond any water's overflow once squared or
    // multiplied. Values bound to script variables are left alone.
    for (uint i = 0; i < GetNumVariables(); ++i) {
        if (!material->IsVariableSet(i) || material->IsVariableFromScript(i))
            continue;
        if (GetVariableType(i) == DVT_FLOAT) {
            float v = material->GetScalarConst(i);
            if (LimitInto(v, -VALUE_LIMIT, VALUE_LIMIT)) {
                material->SetScalar(i, v);
                clamped = true;
            }
        } else if (GetVariableType(i) == DVT_COLOR) {
            FColor c = material->GetColor(i);
            bool changed = false;
            for (float* v : {&c.r, &c.g, &c.b, &c.a})
                changed |= LimitInto(*v, -VALUE_LIMIT, VALUE_LIMIT);
            if (changed) {
                material->SetColor(i, c);
                clamped = true;
            }
        }
    }
    for (uint index : {MV_MAPPING, MV_FOAM_MAPPING, MV_USER_MAPPING, MV_CHROMATIC}) {
        if (material->IsVariableFromScript(index))
            continue;
        const float v = material->GetScalarConst(index);
        if (std::fabs(v) < MIN_SCALE) {
            material->SetScalar(index, MIN_SCALE);
            clamped = true;
        }
    }

    for (uint pass : {PASS_DEPTH, PASS_SHADOW, PASS_SHADOWOMNI, PASS_ENVIRONMENT})
        material->DisablePass(pass);
    material->ClearFlags(CLEARED_FLAGS);
    material->SetFlags(SET_FLAGS);
    if (const MaterialVarTexture* env = material->GetTexture(MV_ENVIRONMENT_MAP)) {
        material->SetFlags(MF_NEEDENVMAP | MF_ACCEPTREFLECTION);
        const char* first = env->count ? env->Entry(0)->name : nullptr;
        if (first && first[0] != '$')
            material->SetFlags(MF_STATICENVMAP);
    } else {
        material->ClearFlags(MF_NEEDENVMAP | MF_ACCEPTREFLECTION);
    }
    material->SetSortType(SORT_DECAL);
    material->SetSortBias(SORT_BIAS);
    if (clamped)
        LogClampedMaterial(material);
}

void MatWaterPool::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    namespace gfx = plat::gfx9;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetDepthStencilState(DEPTHSTENCIL_TEST, 0);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    m_pSystem->SetDepthBias(0.0f);

    float rows[4][4];
    const Matrix44& projection = m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX);
    for (uint i = 0; i < 4; ++i)
        Row(rows[i], projection.m[i].x, projection.m[i].y, projection.m[i].z, projection.m[i].w);
    r->SetVertexShaderConstantF(16, rows[0], 4);
    const Matrix34& view = m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX);
    for (uint i = 0; i < 3; ++i)
        Row(rows[i], view.m[i][0], view.m[i][1], view.m[i][2], view.m[i][3]);
    r->SetVertexShaderConstantF(20, rows[0], 3);
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    SendRow(r, false, 31, eye.x, eye.y, eye.z, eye.w);

    static const uint USAGES[4] = {TEXUSAGE_NORMALMAP, TEXUSAGE_COLOR, TEXUSAGE_NORMALMAP, TEXUSAGE_COLOR};
    for (uint s = 0; s < 4; ++s) {
        r->SetSamplerAddressState(s, SAMPLERADDRESS_WRAP);
        SetFilterMode(s, USAGES[s]);
    }
    r->SetSamplerAddressState(9, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(9, SAMPLERFILTER_LINEARMIN);

    auto passTexture = [&](MaterialPassTexture which) -> Texture* { return world.PassTexture(which); };
    Texture* depth = world.DepthTexture();
    MaterialFogParams fog{};
    const bool hasFog = world.FogParams(&fog);
    const float height = hasFog ? world.HeightFogAt(eye.z) : 0.0f;
    if (IsAmbient(pass)) {
        r->SetBlendState(0, BlendState(MaterialEnums::AlphaBlend()));
        Vector4 fogRows[4];
        BlendFogRows(fog, height, MaterialEnums::AlphaBlend(), fogRows);
        SendVSRows(r, 0, fogRows, 4);

        Bind(r, 4, m_pSystem->GetRenderViewTexture(), SAMPLERADDRESS_CLAMP, SAMPLERFILTER_LINEAR);
        Bind(r, 5, depth, SAMPLERADDRESS_CLAMP, SAMPLERFILTER_POINT);
        Bind(r, 6, passTexture(MPT_SHADOWMAP), SAMPLERADDRESS_BORDERWHITE, SAMPLERFILTER_POINT);
        const Vector4& shadow = m_pSystem->GetVector(MV_SHADOWMAP_PARAMS);
        SendRow(r, true, 1, shadow.x, shadow.y, shadow.z, shadow.w);
        Bind(r, 7, passTexture(MPT_SHADOWROT), SAMPLERADDRESS_WRAP, SAMPLERFILTER_POINT);
        r->SetSamplerAddressState(8, SAMPLERADDRESS_WRAP3);
        SetFilterMode(8, TEXUSAGE_ENVCUBE);
        const Vector4& terrain = m_pSystem->GetVector(MV_TERRAIN_SHADOW);
        SendRow(r, false, 24, terrain.x, terrain.y, terrain.z, terrain.w);
        r->SetVertexTexture(3, m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP));
        r->SetVertexSamplerAddressState(3, SAMPLERADDRESS_BORDERBLACK);
        r->SetVertexSamplerFilterState(3, SAMPLERFILTER_LINEARMIN);
    } else if (pass == PASS_DIFFUSESPECULAR) {
        r->SetBlendState(0, BlendState(MaterialEnums::Additive()));
        Vector4 fogRows[4];
        BlendFogRows(fog, height, MaterialEnums::Additive(), fogRows);
        SendVSRows(r, 0, fogRows, 4);
        Bind(r, 5, depth, SAMPLERADDRESS_CLAMP, SAMPLERFILTER_POINT);
        Bind(r, 6, passTexture(MPT_OMNISHADOWMAP), SAMPLERADDRESS_CLAMP3, SAMPLERFILTER_POINT);
        Bind(r, 7, passTexture(MPT_OMNISHADOWROT), SAMPLERADDRESS_WRAP, SAMPLERFILTER_POINT);
    }
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);

    // The pipeline's target (the renderer's without an answer).
    float tw = float(r->GetTargetWidth()), th = float(r->GetTargetHeight());
    if (!world.TargetSize(&tw, &th)) {
        tw = float(r->GetTargetWidth());
        th = float(r->GetTargetHeight());
    }
    SendRow(r, true, 6, 1.0f / tw, 1.0f / th, 0.5f / tw, 0.5f / th);
    const Vector4& depthParams = m_pSystem->GetVector(MV_DEPTH_PARAMS);
    SendRow(r, true, 15, depthParams.x, depthParams.y, depthParams.z, depthParams.w);
    const float n = m_pSystem->GetScalar(MV_NEARPLANE);
    const float f = m_pSystem->GetScalar(MV_FARPLANE);
    const float range = m_pSystem->GetScalar(MV_DEPTH_RANGE);
    SendRow(r, false, 81, n, f, f - n, f / range);

    if (m_iLevel < 1)
        return;
    // The view rays through the far-plane corners, in world space without
    // the eye, scaled to the depth range.
    Matrix44 inverseProjection, inverseView;
    if (!m_pSystem->GetMatrix(MV_PROJECT_MATRIX).GetInverse(inverseProjection))
        inverseProjection.SetIdentity();
    if (!m_pSystem->GetMatrix(MV_VIEW_MATRIX).GetInverse(inverseView))
        inverseView.SetIdentity();
    const float scale = range / f;
    for (uint i = 0; i < 4; ++i) {
        const Vector4 p = inverseProjection.TransformRow(Vector4(FarCorners()[i], 1.0f));
        const Vector4 d = inverseView.TransformRow(Vector4(p.x / p.w, p.y / p.w, p.z / p.w, 0.0f));
        Row(rows[i], d.x * scale, d.y * scale, d.z * scale, 0.0f);
    }
    r->SetPixelShaderConstantF(28, rows[0], 4);
    SendRow(r, true, 21, eye.x, eye.y, eye.z, 0.0f);
    Vector3 sun(0.0f, 0.0f, -1.0f);
    if (!world.SunDirection(&sun))
        sun = Vector3(0.0f, 0.0f, -1.0f);
    const float m = sun.z < -0.15f ? sun.z : -0.15f;
    SendRow(r, true, 20, sun.x / m, sun.y / m, 1.0f, 0.0f);
    const RenderViewport& viewport = r->GetViewport();
    SendRow(r, true, 19, float(viewport.x), float(viewport.y), 1.0f / float(viewport.width),
            1.0f / float(viewport.height));
}

void MatWaterPool::OnUnset(const MaterialHost*, PassType)
{
    if (m_pSystem)
        m_pSystem->SetDepthBias(-1.0f);
}

void MatWaterPool::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    const MaterialHost& world = MaterialHost::Of(host);
    MaterialClass::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 3);
    const Vector3 d = context ? world.AmbientDirection(context) : Vector3(0, 0, 0);
    SendRow(r, false, 12, d.x, d.y, d.z, 0.0f);
}

void MatWaterPool::RenderPass(const MaterialHost*, PassType, Material*, IMesh* mesh, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh)
        return;
    r->SetIndices(mesh->indexBuffer);
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->ClearStreamSource(1);
    DrawPlainMesh(r, mesh);
    m_pSystem->DirtyCurrentRender();
}

} // namespace qlr
