// "Generic": variables, flag derivation, layouts and the instance buffer of
// the lit surface family.
#include "materials/qlr_matgeneric.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "materials/qlr_fogblend.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "plat_gfx9.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using matpass::IsAmbient;
using matpass::NumberAt;
using matpass::RepairedValue;
using matpass::AppendPosition;
using matpass::AppendTangentFrame;
using matpass::Bind;
using matpass::FlagFromBoolean;
using matpass::MakeDeclaration;
using matpass::RendererOf;

uint MatGeneric::MV_DIFFUSE_MAP, MatGeneric::MV_DIFFUSE_MAP2, MatGeneric::MV_LERP_MCMAP, MatGeneric::MV_AS_MAP,
    MatGeneric::MV_COLOR, MatGeneric::MV_AMBIENT, MatGeneric::MV_EMISSIVE, MatGeneric::MV_NORMAL_MAP,
    MatGeneric::MV_SPECULAR, MatGeneric::MV_SPECULAR_TINT, MatGeneric::MV_SPECULAR_COMBINED,
    MatGeneric::MV_SPECULAR_BIAS, MatGeneric::MV_SPECULAR_POWER, MatGeneric::MV_SPECULAR_EXP,
    MatGeneric::MV_SHADOW_POWER, MatGeneric::MV_NMAP_ATTENUATION, MatGeneric::MV_OVERLAY_MAP,
    MatGeneric::MV_PARALLAX_SCALE, MatGeneric::MV_ENVIRONMENT_MAP, MatGeneric::MV_REFLECTION,
    MatGeneric::MV_REFLECTION_TINT, MatGeneric::MV_FRESNEL, MatGeneric::MV_ALPHA_TEST, MatGeneric::MV_BLEND_MODE,
    MatGeneric::MV_ZENABLE, MatGeneric::MV_ZWRITE;

namespace {

// Load flags a normal map gets when its alpha carries specular or
// reflection.
constexpr uint NORMALMAP_ALPHA_LOAD = 1 | 4;
// Usage of the vertex buffer of instance indices (write-only).
constexpr uint INSTANCE_VB_USAGE = 8;

float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

bool Finite(float v)
{
    return std::isfinite(v);
}

} // namespace

MatGeneric::MatGeneric(MaterialSystem* system) : MaterialClass(system)
{
    const ParmEnum* const* renderTextures = MaterialEnums::RenderTextures();
    MV_DIFFUSE_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffusemap", "", "texture", nullptr, "Diffuse texture",
                                              renderTextures));
    MV_DIFFUSE_MAP2 = AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffusemap2", "", "texture", nullptr,
                                               "Optional MC texture", renderTextures));
    MV_LERP_MCMAP = AddVarDef(MaterialVarDef(DVT_BOOL, "lerpmc", "false", "checkbox", nullptr,
                                             "Lerps MCMap by its alpha. Overlay is used otherwise"));
    MV_AS_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "asmap", "", "texture", nullptr, "Optional AS texture"));
    MV_COLOR = AddVarDef(
        MaterialVarDef(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "diffuse color tint. White by default"));
    MV_AMBIENT = AddVarDef(
        MaterialVarDef(DVT_COLOR, "ambient", "1 1 1 1", "color", nullptr, "ambient color. White by default"));
    MV_EMISSIVE = AddVarDef(
        MaterialVarDef(DVT_COLOR, "emissive", "0 0 0 0", "color", nullptr, "emissive color. Black by default"));
    MV_NORMAL_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "normalmap", "", "texture", nullptr, "Normalmap texture",
                                             nullptr, TEXUSAGE_NORMALMAP));
    MV_SPECULAR = AddVarDef(MaterialVarDef(
        DVT_FLOAT, "specular", "0", "slider", "-2 2 0.01",
        "Specular value. Either constant value or taken from diffusemap/normalmap alpha channel",
        MaterialEnums::SpecularFromAlpha()));
    MV_SPECULAR_TINT = AddVarDef(
        MaterialVarDef(DVT_COLOR, "speculartint", "1 1 1 1", "color", nullptr,
                       "Color of specular element of material. When not set, its's just white."));
    MV_SPECULAR_COMBINED =
        AddVarDef(MaterialVarDef(DVT_COLOR, "specularcombined", "1 1 1 1", "none", nullptr, nullptr));
    MV_SPECULAR_BIAS = AddVarDef(MaterialVarDef(DVT_FLOAT, "specularbias", "0", "slider", "-1 1 0.01",
                                                "Bias of specular. When not set, its's just zero."));
    MV_SPECULAR_POWER = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "specularpower", "0", "slider", "0 1 0.01",
                       "Exponent of specular term. Values 0.0-0.33-0.66-1.0 matches to 2-12-50-400"));
    MV_SPECULAR_EXP = AddVarDef(MaterialVarDef(DVT_FLOAT, "specularexp", "0", "none", "", ""));
    MV_SHADOW_POWER = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "shadowpower", "0.8", "slider", "0 1 0.01", "Power of received shadow"));
    MV_NMAP_ATTENUATION = AddVarDef(MaterialVarDef(DVT_FLOAT, "normal_att", "0.7", "slider", "0 1.0 0.001",
                                                   "Bias of normal-map attenuation."));
    MV_OVERLAY_MAP =
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "overlaymap", "", "texture", nullptr, "Optional overlay texture"));
    MV_PARALLAX_SCALE = AddVarDef(MaterialVarDef(
        DVT_FLOAT, "parallaxscale", "0", "slider", "0 0.1 0.0005",
        "Scale factor for parallax mapping. Only very low values (ie 0.001) are meaningful"));
    MV_ENVIRONMENT_MAP =
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "envmap", "", "texture", nullptr, "Environment texture",
                                 MaterialEnums::EnvironmentSources(), TEXUSAGE_ENVCUBE));
    MV_REFLECTION = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "reflection", "0", "slider", "0 1 0.01",
                       "Reflection. Either constant value or taken from normalmap alpha channel",
                       MaterialEnums::ReflectionFromAlpha()));
    MV_REFLECTION_TINT = AddVarDef(
        MaterialVarDef(DVT_COLOR, "reflectiontint", "1 1 1 1", "color", nullptr,
                       "Color of reflected element of material. When not set, its's just white."));
    MV_FRESNEL = AddVarDef(MaterialVarDef(DVT_FLOAT, "fresnel", "0", "slider", "-1 1 0.01",
                                          "Value of fresnel term. From 0, where there is no fresnel at all, to 1.0 "
                                          "where there is maximum fresnel, -1 maximum inverse fresnel"));
    MV_ALPHA_TEST = AddVarDef(MaterialVarDef(DVT_INT, "alphatest", "0", "slider", "0 255 1",
                                             "Defines value above which pixels are rendered"));
    MV_BLEND_MODE = AddVarDef(MaterialVarDef(DVT_INT, "blendmode", "", "combobox", nullptr,
                                             "Defines how the material will be blended", MaterialEnums::BlendModes()));
    MV_ZENABLE = AddZEnableVar();
    MV_ZWRITE = AddZWriteVar();
}

bool MatGeneric::HasType(CStr type) const
{
    return IsTypeOf(type, "Generic");
}

int MatGeneric::CompareMaterials(const Material* a, const Material* b) const
{
    if (const int c = MaterialClass::CompareMaterials(a, b))
        return c;
    return CompareVariables(a, b,
                            {MV_ALPHA_TEST, MV_ZWRITE, MV_NORMAL_MAP, MV_DIFFUSE_MAP, MV_AS_MAP, MV_DIFFUSE_MAP2,
                             MV_OVERLAY_MAP, MV_ENVIRONMENT_MAP, MV_BLEND_MODE, MV_FRESNEL, MV_ZENABLE});
}

int MatGeneric::OnInit(TiXmlElement*)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    m_pInstanceVB.Reset(nullptr);
    m_pColorPS.Reset(nullptr);
    m_pColorPS.Reset(static_cast<PixelShader*>(renderer->GetShader(CStr("ps_color"), PROFILE_PS_3_0, nullptr, 0)));
    m_pInstanceVB.Reset(
        renderer->CreateVertexBuffer(INSTANCE_VB_USAGE, 1, MAX_INSTANCES * 4, CStr("MatGeneric_InstanceVB")));
    if (m_pInstanceVB) {
        if (auto* bytes = static_cast<unsigned char*>(m_pInstanceVB->Lock(0, 1, 0))) {
            for (uint i = 0; i < MAX_INSTANCES; ++i)
                std::memset(bytes + 4 * i, int(i), 4);
            m_pInstanceVB->Unlock();
        }
    }
    return 0;
}

bool MatGeneric::TouchTextures(Material* material)
{
    bool ready = true;
    for (uint index : {MV_DIFFUSE_MAP, MV_DIFFUSE_MAP2, MV_NORMAL_MAP, MV_OVERLAY_MAP, MV_ENVIRONMENT_MAP})
        if (material->IsVariableSet(index) && !material->TouchTexture(index))
            ready = false;
    return ready;
}

Texture* MatGeneric::GetDiffuseTexture(const Material* material)
{
    const MaterialVarTexture* slot = material->GetTexture(MV_DIFFUSE_MAP);
    return slot && slot->count ? slot->Entry(0)->texture : nullptr;
}

float MatGeneric::SpecularPower(float power)
{
    const float a = 0.99999f, b = 1.99998f;
    const float t = 3.0f * power;
    const float w0 = Clamp01(Clamp01(t + a) - Clamp01(t));
    const float w1 = Clamp01(Clamp01(t) - Clamp01(t - a));
    const float w2 = Clamp01(Clamp01(t - a) - Clamp01(t - b));
    const float w3 = Clamp01(Clamp01(t - b) - Clamp01(t - 3.0f));
    return 2.0f * w0 + 12.0f * w1 + 50.0f * w2 + 400.0f * w3;
}

void MatGeneric::RepairNonFinite(Material* material) const
{
    bool repaired = false;
    for (uint i = 0; i < m_VarDefs.Count(); ++i) {
        MaterialVar* slot = material->GetVariable(i);
        if (!slot || slot->ref)
            continue; // unset, or bound to a script variable
        const MaterialVarDef& def = m_VarDefs[i];
        const DataVarType type = def.Type();
        if (def.IsArray())
            continue;
        if (type == DVT_FLOAT) {
            auto* s = static_cast<MaterialVarScalar*>(slot);
            if (!Finite(s->value)) {
                s->value = RepairedValue(s->value, NumberAt(def.m_Default, 0, 0.0f), def.m_EditorParams);
                repaired = true;
            }
        } else if (type == DVT_COLOR || type == DVT_VECTOR) {
            float* v = type == DVT_COLOR ? &static_cast<MaterialVarColor*>(slot)->value.r
                                         : &static_cast<MaterialVarVector*>(slot)->value.x;
            for (uint k = 0; k < 4; ++k)
                if (!Finite(v[k])) {
                    v[k] = RepairedValue(v[k], NumberAt(def.m_Default, k, 0.0f), nullptr);
                    repaired = true;
                }
        }
    }
    if (repaired)
        LogSeamF(4, "Material '%s' has values that are not numbers or infinite; using limits",
                 material->GetName() ? material->GetName() : "");
}

void MatGeneric::OnMaterialFinalize(Material* material)
{
    // A NaN reflection means "from the normal map's alpha", as -1 does.
    if (material->IsVariableSet(MV_REFLECTION) && !material->IsVariableFromScript(MV_REFLECTION) &&
        IsReflectionFromAlpha(material->GetScalarConst(MV_REFLECTION)))
        material->SetScalar(MV_REFLECTION, -1.0f);
    RepairNonFinite(material);
    const char* name = material->GetName() ? material->GetName() : "";
    material->SetFlags(FLAG_INSTANCED);

    FlagFromBoolean(material, MV_ZWRITE, FLAG_ZWRITE);
    FlagFromBoolean(material, MV_ZENABLE, FLAG_ZENABLE);

    // The Fresnel class handles its reflection itself.
    if (material->IsVariableSet(MV_REFLECTION) && std::strcmp(GetName(), "GenericFresnel") != 0) {
        if (!material->IsVariableSet(MV_ENVIRONMENT_MAP)) {
            LogSeamF(4, "Material '%s' has reflection set without envmap. Switching reflection off", name);
        } else {
            float r = material->GetScalarConst(MV_REFLECTION);
            if (IsReflectionFromAlpha(r) && !material->IsVariableSet(MV_NORMAL_MAP)) {
                LogSeamF(4, "Material '%s' has 'reflection $nmapalpha' without normalmap. Using 'reflection 1.0'",
                         name);
                material->SetScalar(MV_REFLECTION, 1.0f);
                r = 1.0f;
            }
            if (r == 1.0f)
                if (MaterialVarTexture* normal = material->GetTexture(MV_NORMAL_MAP))
                    normal->loadFlags |= NORMALMAP_ALPHA_LOAD;
            material->SetFlags(FLAG_ACCEPTREFLECTION);
            if (!material->IsVariableSet(MV_REFLECTION_TINT))
                material->SetColor(MV_REFLECTION_TINT, FColor{1, 1, 1, 1});
            if (!material->IsVariableSet(MV_FRESNEL))
                material->SetScalar(MV_FRESNEL, 0.0f);
        }
    }

    float exponent = 0.0f;
    if (material->IsVariableSet(MV_SPECULAR)) {
        if (MaterialVarTexture* normal = material->GetTexture(MV_NORMAL_MAP))
            normal->loadFlags |= NORMALMAP_ALPHA_LOAD;
        exponent = material->IsVariableSet(MV_SPECULAR_POWER) ? SpecularPower(material->GetScalar(MV_SPECULAR_POWER))
                                                              : 32.0f;
    }
    material->SetScalar(MV_SPECULAR_EXP, Finite(exponent) ? exponent : 0.0f);

    const float s = material->IsVariableSet(MV_SPECULAR) ? material->GetScalar(MV_SPECULAR) : 0.0f;
    FColor combined = material->GetColorDef(MV_SPECULAR_TINT, FColor{1, 1, 1, 1});
    combined.r *= s;
    combined.g *= s;
    combined.b *= s;
    combined.a *= s;
    if (!Finite(combined.r) || !Finite(combined.g) || !Finite(combined.b) || !Finite(combined.a))
        combined = FColor{0, 0, 0, 0}; // only a bound, non-finite specular gets here
    material->SetColor(MV_SPECULAR_COMBINED, combined);
    if (combined.r != 0 || combined.g != 0 || combined.b != 0 || combined.a != 0)
        material->SetFlags(FLAG_ACCEPTSPECULARS);

    if (const MaterialVarTexture* env = material->GetTexture(MV_ENVIRONMENT_MAP)) {
        const char* first = env->count ? env->Entry(0)->name : nullptr;
        if (first && first[0] != '$')
            material->SetFlags(FLAG_STATICENVMAP);
    }

    for (uint index : {MV_COLOR, MV_AMBIENT, MV_EMISSIVE})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);

    if (material->IsVariableSet(MV_ALPHA_TEST) &&
        (material->IsVariableFromScript(MV_ALPHA_TEST) || material->GetIntegerConst(MV_ALPHA_TEST) != 0))
        material->SetFlags(FLAG_ALPHATEST);

    if (!material->IsVariableSet(MV_NORMAL_MAP)) {
        const bool dxt = material->IsVariableSet(MV_AS_MAP);
        Texture* flat = m_pSystem ? m_pSystem->GetTexture(dxt ? MV_IDENTNORMALDXT_TEXTURE : MV_IDENTNORMAL_TEXTURE)
                                  : nullptr;
        if (flat)
            flat->AddRef();
        if (MaterialVarTexture* slot = material->SetTexture(MV_NORMAL_MAP, flat))
            slot->usage = dxt ? TEXUSAGE_FLATNORMAL : TEXUSAGE_NORMALMAP;
    }

    if (material->IsVariableSet(MV_DIFFUSE_MAP2) && !material->IsVariableSet(MV_LERP_MCMAP))
        material->SetDefaultValue(MV_LERP_MCMAP);
}

void MatGeneric::SetSpecularLightPSConstants(SpecularParamsPS* out, const Material* material, const FColor& light)
{
    const FColor c = material->GetColorDef(MV_SPECULAR_COMBINED, FColor{1, 1, 1, 1});
    const float e = material->IsVariableSet(MV_SPECULAR_EXP) ? material->GetScalarConst(MV_SPECULAR_EXP) : 0.0f;
    const float bias = material->GetScalarDef(MV_SPECULAR_BIAS, 0.0f);
    const float values[8] = {c.r * light.r, c.g * light.g, c.b * light.b, e, bias, bias, bias, bias};
    float* target = out->combined;
    for (uint i = 0; i < 4; ++i)
        target[i] = Finite(values[i]) ? values[i] : 0.0f;
    for (uint i = 0; i < 4; ++i)
        out->bias[i] = Finite(values[4 + i]) ? values[4 + i] : 0.0f;
}

void MatGeneric::SetSpecularLightPSConstants(const Material* material, const FColor& light) const
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    SpecularParamsPS params;
    SetSpecularLightPSConstants(&params, material, light);
    renderer->SetPixelShaderConstantF(5, params.combined, 1);
    renderer->SetPixelShaderConstantF(6, params.bias, 1);
}

void MatGeneric::ClearSpecularLightPSConstants() const
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    const float zero[8] = {};
    renderer->SetPixelShaderConstantF(5, zero, 2);
}

namespace {

void SendRows(Renderer* r, uint start, const Vector4* rows, uint count)
{
    float data[8][4];
    for (uint i = 0; i < count && i < 8; ++i) {
        data[i][0] = rows[i].x;
        data[i][1] = rows[i].y;
        data[i][2] = rows[i].z;
        data[i][3] = rows[i].w;
    }
    r->SetVertexShaderConstantF(start, data[0], count);
}

// A blend word with the given source, ADD and destination ONE in both halves.
uint AddToDestination(uint word)
{
    const uint half = (word & 31) | (BLENDOP_ADD << 5) | (BLEND_ONE << 8);
    return half | half << 16;
}

} // namespace

void MatGeneric::SendBlackFog(const MaterialHost* host) const
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = m_pSystem->GetRenderer();
    MaterialFogParams fog{};
    const bool hasFog = world.FogParams(&fog);
    float z = m_pSystem->GetVector(MV_EYE_POS).z;
    z = z < -64000.0f ? -64000.0f : (z > 64000.0f ? 64000.0f : z);
    const float height = hasFog ? world.HeightFogAt(z) : 0.0f;
    Vector4 rows[4];
    BlendFogRows(fog, height, MaterialEnums::Additive(), rows);
    SendRows(r, 0, rows, 4);
}

void MatGeneric::SendAmbientDirection(const MaterialHost* host, const DrawnObject* context) const
{
    const MaterialHost& world = MaterialHost::Of(host);
    const Vector3 d = context ? world.AmbientDirection(context) : Vector3(0, 0, 0);
    const float row[4] = {d.x, d.y, d.z, 0.0f};
    m_pSystem->GetRenderer()->SetVertexShaderConstantF(12, row, 1);
}

void MatGeneric::SetLightVSConstants(const MaterialHost* host, const void* light) const
{
    Renderer* r = RendererOf(m_pSystem);
    MaterialLightParams params;
    if (!r || !light || !MaterialHost::Of(host).PassLight(light, &params))
        return;
    constexpr uint POINT = 2, DIRECTIONAL = 4;
    if (params.type != DIRECTIONAL) {
        const float inverse = params.radius != 0.0f ? 1.0f / params.radius : 0.0f;
        const float row[4] = {params.position.x, params.position.y, params.position.z,
                              Finite(inverse) ? inverse : 0.0f};
        r->SetVertexShaderConstantF(11, row, 1);
    }
    if (params.type != POINT) {
        const float row[4] = {params.direction.x, params.direction.y, params.direction.z, 1.0f};
        r->SetVertexShaderConstantF(12, row, 1);
    }
}

void MatGeneric::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->SetRenderState(plat::gfx9::RS_POINTSPRITEENABLE, 0);
    SendRows(r, 16, m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX).m, 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    if (pass >= PASS_AMBIENT && pass <= PASS_ENVIRONMENT)
        SendRows(r, 31, &m_pSystem->GetVector(MV_EYE_POS), 1);
    if (pass != PASS_SHADOW)
        r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 15);
    if (pass == PASS_DEPTH || pass == PASS_SHADOW || pass == PASS_SHADOWOMNI)
        r->SetBlendState(0, BlendState(BlendState::OFF));

    auto texture = [&](MaterialPassTexture which) -> Texture* { return world.PassTexture(which); };
    if (IsAmbient(pass)) {
        Bind(r, 6, texture(MPT_SHADOWMAP), 4, SAMPLERFILTER_POINT);
        const Vector4& params = m_pSystem->GetVector(MV_SHADOWMAP_PARAMS);
        r->SetPixelShaderConstant(1, params);
        Bind(r, 7, texture(MPT_SHADOWROT), 2, SAMPLERFILTER_POINT);
        SendRows(r, 24, &m_pSystem->GetVector(MV_TERRAIN_SHADOW), 1);
        r->SetVertexShaderConstantF(25, &m_pSystem->GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[0].m[0][0], 6);
        Texture* terrain = m_pSystem->GetTexture(MV_TERRAIN_SHADOW_MAP);
        r->SetVertexTexture(3, terrain);
        const bool r32f = terrain && uint(terrain->GetFormat()) == plat::gfx9::FMT_R32F;
        r->SetVertexSamplerFilterState(3, r32f ? SAMPLERFILTER_POINT : SAMPLERFILTER_LINEAR);
        r->SetVertexSamplerAddressState(3, r32f ? 0 : 5);
        return;
    }
    if (pass == PASS_DIFFUSESPECULAR) {
        Bind(r, 6, texture(MPT_OMNISHADOWMAP), 3, SAMPLERFILTER_POINT);
        Bind(r, 7, texture(MPT_OMNISHADOWROT), 2, SAMPLERFILTER_POINT);
        SendBlackFog(host);
        return;
    }
    r->SetTexture(6, nullptr);
    r->SetTexture(7, nullptr);
    if (pass == PASS_ENVIRONMENT)
        SendBlackFog(host);
}

void MatGeneric::SetAlphaTestAndDepth(Renderer* r, const Material* material, PassType pass, uint alphaTestVar)
{
    if (material->IsFlagSet(FLAG_ALPHATEST)) {
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 1);
        r->SetRenderState(plat::gfx9::RS_ALPHAREF, uint(material->GetInteger(alphaTestVar)));
        r->SetRenderState(plat::gfx9::RS_ALPHAFUNC, CMPFUNC_GREATEREQUAL);
    } else {
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
    }

    const uint flags = material->GetFlags();
    uint depth;
    if (pass == PASS_DEPTH || pass == PASS_SHADOW || pass == PASS_SHADOWOMNI)
        depth = 3;
    else if (pass == PASS_AMBIENT)
        depth = ((flags >> 17) & 1) + 2 * ((flags >> 18) & 1);
    else
        depth = (flags & FLAG_ZENABLE) ? 2 : 0;
    r->SetDepthStencilState(depth, 0);
}

uint MatGeneric::BeginPass(const MaterialHost* host, PassType pass, Material* material, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    Vector4 tc[4];
    if (material->GetNumDeformFuncs() && material->GetTCMatrix(tc)) {
        SendRows(r, 6, tc, 4);
        r->SetVertexShaderConstantB(0, true);
    } else {
        r->SetVertexShaderConstantB(0, false);
    }
    SetAlphaTestAndDepth(r, material, pass, MV_ALPHA_TEST);

    if (pass >= PASS_AMBIENT && pass <= PASS_ENVIRONMENT) {
        const bool blended = material->IsVariableSet(MV_BLEND_MODE);
        const uint word = blended ? uint(material->GetInteger(MV_BLEND_MODE)) : 0;
        if (pass == PASS_DIFFUSESPECULAR) {
            r->SetBlendState(0, BlendState(blended ? AddToDestination(word) : MaterialEnums::Additive()));
        } else {
            MaterialFogParams fog{};
            const bool hasFog = world.FogParams(&fog);
            const float h = m_pSystem->GetVector(MV_EYE_POS).z;
            const float height = hasFog ? world.HeightFogAt(h) : 0.0f;
            // The reflection adds to what the ambient pass drew.
            uint fogWord = word;
            if (pass == PASS_ENVIRONMENT) {
                const float r0 = material->GetScalarDef(MV_REFLECTION, 0.0f);
                fogWord =
                    IsReflectionFromAlpha(r0) ? MaterialEnums::AdditiveAlphaModulate() : MaterialEnums::Additive();
                r->SetBlendState(0, BlendState(fogWord));
            } else if (blended) {
                r->SetBlendState(0, BlendState(word));
            } else {
                r->SetBlendState(0, BlendState(BlendState::OFF));
            }
            Vector4 rows[4];
            BlendFogRows(fog, height, fogWord, rows);
            SendRows(r, 0, rows, 4);
            if (pass != PASS_ENVIRONMENT) {
                const float p = material->GetScalarDef(MV_SHADOW_POWER, 0.8f);
                r->SetPixelShaderConstant(10, Vector4(p, p, p, p));
            }
        }
    }

    const auto* system = static_cast<const IMaterialSystem*>(m_pSystem);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, system->GetMaterialCulling(material));
    return 1;
}

void MatGeneric::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MaterialClass::SetModel(host, pass, context);
    if (IsAmbient(pass) && m_pSystem && m_pSystem->GetRenderer())
        SendAmbientDirection(host, context);
}

void MatGeneric::BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context, Material*, IMesh*,
                                void*)
{
    MaterialClass::SetModel(host, pass, context);
    if (m_pSystem && m_pSystem->GetRenderer())
        SendAmbientDirection(host, context);
}

void MatGeneric::BindMap(uint sampler, const Material* material, uint index, const MaterialHost* host) const
{
    const TextureMap* map = material->GetTextureMap(index, host, nullptr);
    RendererOf(m_pSystem)->SetTexture(sampler, map ? map->texture : nullptr);
    SetAddressMode(sampler, material, index);
}

MatGeneric::LitMaps MatGeneric::BindLitAmbientMaps(const Material* material, const MaterialHost* host,
                                                   Texture* normal) const
{
    Renderer* r = RendererOf(m_pSystem);
    LitMaps maps;
    BindMap(0, material, MV_DIFFUSE_MAP, host);
    r->SetTexture(1, normal);
    SetAddressMode(1, material, MV_NORMAL_MAP);
    if (material->IsVariableSet(MV_DIFFUSE_MAP2)) {
        BindMap(2, material, MV_DIFFUSE_MAP2, host);
        maps.mcmap = 1;
        const int lerp = material->GetBoolean(MV_LERP_MCMAP) ? 1 : 0;
        r->SetPixelShaderConstantB(0, &lerp, 1);
    }
    if (material->IsVariableSet(MV_AS_MAP)) {
        BindMap(3, material, MV_AS_MAP, host);
        maps.asmap = 1;
    }
    return maps;
}

void MatGeneric::SetLitMapFilters()
{
    SetFilterMode(0, TEXUSAGE_COLOR);
    SetFilterMode(1, TEXUSAGE_NORMALMAP);
    SetFilterMode(2, TEXUSAGE_COLOR);
    SetFilterMode(3, TEXUSAGE_COLOR);
}

void MatGeneric::CreateVertexDeclarations(bool skinned)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return;
    for (uint which = 0; which < NUM_DECLARATIONS; ++which) {
        VertexDeclaration d;
        AppendPosition(d, skinned);
        if (which == DECL_FULL || which == DECL_FULL_UV2)
            AppendTangentFrame(d);
        else if (which != DECL_POSITION)
            d.Seek(0, 12);
        if (which != DECL_POSITION)
            d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 0);
        if (which == DECL_FULL_UV2 || which == DECL_POSITION_UV2)
            d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 1);
        if (!skinned)
            d.Append(1, DECLTYPE_D3DCOLOR, DECLUSAGE_TEXCOORD, 2);
        m_Declarations[which] = MakeDeclaration(renderer, d);
    }
}

} // namespace qlr
