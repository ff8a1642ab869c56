// The plants class.
#include "materials/qlr_matplants.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint MatPlantsDX9::MV_BACKFACE_ATTENUATION;

namespace {

// The pipeline's 32 x 32 noise texture, wrapped, point-sampled.
void BindNoise(Renderer* r, const MaterialHost* host, uint sampler)
{
    const MaterialHost& world = MaterialHost::Of(host);
    r->SetTexture(sampler, world.PassTexture(MPT_SHADOWROT));
    r->SetSamplerAddressState(sampler, SAMPLERADDRESS_WRAP);
    r->SetSamplerFilterState(sampler, SAMPLERFILTER_POINT);
}

const char* const OPT_SHADOW_TC2[] = {"SHADOW", "TC2", nullptr};
const char* const OPT_LIGHT_VS[] = {"LTYPE[3]", "CLUP", "TC2", nullptr};
const char* const OPT_ALPHATEST_TC2[] = {"ALPHATEST", "TC2", nullptr};
const char* const OPT_ALPHATEST[] = {"ALPHATEST", nullptr};
const char* const OPT_SHADOW_LINEAR[] = {"SHADOW", "LINEAR", nullptr};
const char* const OPT_AMBIENT_PS[] = {"SHADOW", "MCMAP", "ASMAP", nullptr};
const char* const OPT_LIGHT_PS[] = {"LTYPE[3]", "CLUP", "MCMAP", "ASMAP", nullptr};
const char* const OPT_ENV_PS[] = {"FRESNEL", "ASMAP", nullptr};
const char* const OPT_TC2[] = {"TC2", nullptr};
const char* const DEF_INST[] = {"INST", nullptr};
const char* const DEF_INST_TREE_PLANTS[] = {"INST", "TREE", "PLANTS", nullptr};
const char* const DEF_INST_TREE[] = {"INST", "TREE", nullptr};
const char* const DEF_PLANTS[] = {"PLANTS", nullptr};

const SuperShaderKey PLANTS_SHADERS[MatVertexLitPerpixDX9::NUM_SHADERS] = {
    {"vs_plantsambient", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_INST},
    {"vs_light", PROFILE_VS_3_0, OPT_LIGHT_VS, DEF_INST_TREE_PLANTS},
    {"vs_plantsdepth", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_INST},
    {"vs_shadow", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_INST},
    {"ps_shadow", PROFILE_PS_3_0, OPT_ALPHATEST, nullptr},
    {"ps_plantsdepth", PROFILE_PS_3_0, OPT_SHADOW_LINEAR, nullptr},
    {"ps_plantsambient", PROFILE_PS_3_0, OPT_AMBIENT_PS, nullptr},
    {"ps_light", PROFILE_PS_3_0, OPT_LIGHT_PS, DEF_PLANTS},
    {"ps_lightenv", PROFILE_PS_3_0, OPT_ENV_PS, nullptr},
    {"vs_envmap", PROFILE_VS_3_0, OPT_TC2, DEF_INST_TREE},
};

struct CrossfadePass {
    PassType pass;
};

float LastFloat(const MaterialHost* host, const DrawnObject* context, float, const void* user)
{
    const MaterialHost& world = MaterialHost::Of(host);
    const uint flags = context ? world.ObjectFlags(context) : 0;
    const float weight = context ? world.Crossfade(context) : 0.0f;
    return MatPlantsDX9::CrossfadeValue(static_cast<const CrossfadePass*>(user)->pass, flags, weight);
}

} // namespace

MatPlantsDX9::MatPlantsDX9(MaterialSystem* system) : MatTreeDX9(system)
{
    MV_BACKFACE_ATTENUATION = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "backface_att", "0.5", "slider", "0 1.0 0.001", "Attenuation on back-faces"));
    // Looked up by name by the game.
    AddVarDef(
        MaterialVarDef(DVT_FLOAT, "ai_transparency", "1.0", "editbox", "0 1 0.01", "Transparency for AI sight"));
    // This class's own declaration: the other classes keep theirs.
    m_VarDefs[MV_DIFFUSE_MAP].m_iTextureParam = DIFFUSE_TEXTURE_PARAM;
}

bool MatPlantsDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "Plants");
}

int MatPlantsDX9::OnInit(TiXmlElement* settings)
{
    if (InitLit(settings, PLANTS_SHADERS, false) != 0)
        return 4;
    if (Renderer* r = RendererOf(m_pSystem))
        m_iDepthStencil = r->CreateDepthStencilState(
            DepthStencilStateDef(true, false, CMPFUNC_LESSEQUAL, true, false, STENCILOP_KEEP, STENCILOP_KEEP,
                                 STENCILOP_REPLACE, CMPFUNC_NOTEQUAL, 0xFF, 0xFF));
    return 0;
}

void MatPlantsDX9::OnMaterialFinalize(Material* material)
{
    // The tree's white diffuse stand-in is not used: plants always have
    // their own, alpha-tested.
    MatGeneric::OnMaterialFinalize(material);
    material->SetInteger(MV_ALPHA_TEST, ALPHA_REFERENCE);
    material->SetFlags(FLAG_ALPHATEST);
}

void MatPlantsDX9::OnSet(const MaterialHost* host, PassType pass)
{
    MatTreeDX9::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    switch (pass) {
    case PASS_DEPTH: {
        const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
        r->SetVertexShaderConstant(31, eye);
        r->SetVertexDeclaration(GetDeclaration(DECL_FULL));
        ISuperShader* vs = m_Shaders[SS_DEPTH_VS];
        r->SetVertexShader(vs ? vs->GetVShader(0, 0) : nullptr);
        SetFilterMode(0, 0u);
        SamplerFilterState filter;
        filter.m_iValue = m_pSystem->GetFilterWord(FILTERSLOT_COLOR);
        r->SetSamplerFilterState(3, r->CreateSamplerFilterState(filter));
        ISuperShader* ps = m_Shaders[SS_DEPTHWRITE_PS];
        r->SetPixelShader(ps ? ps->GetPShader(0, 1) : nullptr);
        BindNoise(r, host, 7);
        break;
    }
    case PASS_SHADOW: {
        ISuperShader* ps = m_Shaders[SS_DEPTHWRITE_PS];
        r->SetPixelShader(ps ? ps->GetPShader(1, 0) : nullptr);
        break;
    }
    case PASS_SHADOWOMNI: {
        ISuperShader* ps = m_Shaders[SS_SHADOW_PS];
        r->SetPixelShader(ps ? ps->GetPShader(1) : nullptr);
        break;
    }
    case PASS_DIFFUSESPECULAR:
        BindNoise(r, host, 8);
        break;
    default:
        break;
    }
}

uint MatPlantsDX9::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    const MaterialHost& world = MaterialHost::Of(host);
    MatGeneric::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    if (pass == PASS_SHADOWOMNI)
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0); // the shader tests alpha
    BindMap(0, material, MV_DIFFUSE_MAP, host);

    const int tc2 = (material->GetCreationFlags() & FORMAT_TC2) ? 1 : 0;
    const bool depthLike = pass == PASS_DEPTH || pass == PASS_SHADOW || pass == PASS_SHADOWOMNI;
    Texture* normal = nullptr;
    if (!depthLike) {
        r->SetVertexDeclaration(GetDeclaration(tc2 ? DECL_FULL_UV2 : DECL_FULL));
        normal = LitNormalTexture(m_pSystem, material, host, false);
    }
    int mcmap = 0, asmap = 0;
    if (pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH || pass == PASS_DIFFUSESPECULAR) {
        r->SetTexture(1, normal);
        SetAddressMode(1, material, MV_NORMAL_MAP);
        if (material->IsVariableSet(MV_DIFFUSE_MAP2)) {
            BindMap(2, material, MV_DIFFUSE_MAP2, host);
            mcmap = 1;
        }
        if (material->IsVariableSet(MV_AS_MAP)) {
            BindMap(3, material, MV_AS_MAP, host);
            asmap = 1;
        }
    }

    const uint textured = GetDeclaration(tc2 ? DECL_POSITION_UV2 : DECL_POSITION_UV);
    const SharedRef<ISuperShader>* s = m_Shaders;
    auto bind = [&](uint vsSlot, std::initializer_list<int> vsOptions, uint psSlot,
                    std::initializer_list<int> psOptions) {
        int v[5] = {}, p[5] = {};
        uint i = 0;
        for (int o : vsOptions)
            v[i++] = o;
        i = 0;
        for (int o : psOptions)
            p[i++] = o;
        r->SetVertexShader(s[vsSlot] ? s[vsSlot]->GetVShader(v[0], v[1], v[2]) : nullptr);
        r->SetPixelShader(s[psSlot] ? s[psSlot]->GetPShader(p[0], p[1], p[2], p[3], p[4]) : nullptr);
    };
    switch (pass) {
    case PASS_SHADOW: {
        r->SetVertexDeclaration(textured);
        ISuperShader* vs = s[SS_DEPTH_VS];
        r->SetVertexShader(vs ? vs->GetVShader(1, tc2) : nullptr);
        break;
    }
    case PASS_SHADOWOMNI: {
        MaterialLightParams light;
        if (passData && world.PassLight(passData, &light)) {
            const float inverse = light.radius != 0.0f ? 1.0f / light.radius : 0.0f;
            const float row[4] = {light.position.x, light.position.y, light.position.z,
                                  std::isfinite(inverse) ? inverse : 0.0f};
            r->SetVertexShaderConstantF(11, row, 1);
        }
        r->SetVertexDeclaration(textured);
        bind(SS_SHADOW_VS, {1, tc2}, SS_SHADOW_PS, {1});
        break;
    }
    case PASS_AMBIENT:
    case PASS_AMBIENTDEPTH: {
        const float a = material->GetScalarDef(MV_NMAP_ATTENUATION, 0.7f);
        const float k = material->GetScalarDef(MV_BACKFACE_ATTENUATION, 0.5f);
        // PS c2-c6 as for every lit surface, c7 the back-face terms, in one
        // upload.
        LitAmbientRows(material, host, GetContext(), &Renderer::m_PSConstants[2]);
        float* c7 = Renderer::m_PSConstants[7];
        c7[0] = a;
        c7[1] = 1.0f - a;
        c7[2] = 0.0f;
        c7[3] = -k;
        for (uint i = 0; i < 4; ++i)
            c7[i] = std::isfinite(c7[i]) ? c7[i] : 0.0f;
        Renderer::m_iStartPSConstants = 2;
        Renderer::m_iNumPSConstants = 6;
        r->EndPixelShaderConstant();
        const int shadow = material->IsShadowReceiver() ? 1 : 0;
        bind(SS_AMBIENT_VS, {shadow, tc2}, SS_AMBIENT_PS, {shadow, mcmap, asmap});
        break;
    }
    case PASS_DIFFUSESPECULAR: {
        const LightOptions light = SendLightConstants(host, material, passData);
        const int clup = light.projected ? 1 : 0;
        bind(SS_LIGHT_VS, {light.type, clup, tc2}, SS_LIGHT_PS, {light.type, clup, mcmap, asmap});
        r->SetDepthStencilState(m_iDepthStencil, 1);
        break;
    }
    case PASS_ENVIRONMENT: {
        const TextureMap* env = material->GetTextureMap(MV_ENVIRONMENT_MAP, host, passData);
        r->SetTexture(3, env ? env->texture : nullptr);
        r->SetTexture(0, normal);
        SetAddressMode(0, material, MV_NORMAL_MAP);
        const int fresnel = SendEnvironmentConstants(material) ? 1 : 0;
        bind(SS_ENV_VS, {tc2}, SS_ENV_PS, {fresnel, 0});
        break;
    }
    default:
        break;
    }
    r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
    return 1;
}

float MatPlantsDX9::CrossfadeValue(PassType pass, uint objectFlags, float weight)
{
    if (pass == PASS_SHADOW || pass == PASS_SHADOWOMNI ||
        !(objectFlags & (MATERIAL_OBJECT_CROSSFADE1 | MATERIAL_OBJECT_CROSSFADE2)))
        return -1.0f;
    return 2.0f * weight * weight - 1.0f;
}

void MatPlantsDX9::RenderInstances(const MaterialHost* host, PassType pass, IMesh* mesh, DrawnObject** contexts,
                                   uint count)
{
    const CrossfadePass user{pass};
    DrawInstanceChunks(m_pSystem, host, mesh, contexts, count, true, LastFloat, &user);
}

} // namespace qlr
