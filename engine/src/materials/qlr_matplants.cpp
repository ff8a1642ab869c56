// The plants class.
#include "materials/qlr_matplants.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendstate.h"

namespace qlr {

uint MatPlantsDX9::MV_BACKFACE_ATTENUATION;

namespace {

constexpr uint FILTER_POINT_NO_MIP = 0x11;
constexpr uint ADDRESS_WRAP = 2;

bool Is(CStr type, const char* name)
{
    return type.cstr() && std::strcmp(type.cstr(), name) == 0;
}

Renderer* RendererOf(const MaterialSystem* system)
{
    return system ? system->GetRenderer() : nullptr;
}

// The pipeline's 32 x 32 noise texture, wrapped, point-sampled.
void BindNoise(Renderer* r, const Pipeline* pipeline, uint sampler)
{
    const MaterialPassHooks& hooks = GetMaterialPassHooks();
    r->SetTexture(sampler, hooks.passTexture ? hooks.passTexture(pipeline, MPT_SHADOWROT) : nullptr);
    r->SetSamplerAddressState(sampler, ADDRESS_WRAP);
    r->SetSamplerFilterState(sampler, FILTER_POINT_NO_MIP);
}

struct CrossfadePass {
    PassType pass;
};

float LastFloat(const ModelContext* context, float, const void* user)
{
    const MaterialObjectHooks& hooks = GetMaterialObjectHooks();
    const uint flags = hooks.flags && context ? hooks.flags(context) : 0;
    const float weight = hooks.crossfade && context ? hooks.crossfade(context) : 0.0f;
    return MatPlantsDX9::CrossfadeValue(static_cast<const CrossfadePass*>(user)->pass, flags, weight);
}

} // namespace

MatPlantsDX9::MatPlantsDX9(MaterialSystem* system) : MatGeneric(system)
{
    MV_BACKFACE_ATTENUATION = AddVarDef(MaterialVarDef(DVT_FLOAT, "backface_att", "0.5", "slider", "0 1.0 0.001",
                                                       "Attenuation on back-faces"));
    // Looked up by name by the game.
    AddVarDef(MaterialVarDef(DVT_FLOAT, "ai_transparency", "1.0", "editbox", "0 1 0.01", "Transparency for AI sight"));
    // This class's own declaration: the other classes keep theirs.
    m_VarDefs[MV_DIFFUSE_MAP].m_iTextureParam = DIFFUSE_TEXTURE_PARAM;
}

bool MatPlantsDX9::HasType(CStr type) const
{
    return Is(type, "Plants") || Is(type, "Tree") || Is(type, "GenericVertexlit") || MatGeneric::HasType(type);
}

bool MatPlantsDX9::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, GetName()) != 0)
        return false;
    return (description.creationFlags & 0x7C) == 0;
}

int MatPlantsDX9::OnInit(TiXmlElement* settings)
{
    if (MatGeneric::OnInit(settings) != 0)
        return 4;
    CreateVertexDeclarations(false);
    const char* const shadowTC2[] = {"SHADOW", "TC2", nullptr};
    const char* const light[] = {"LTYPE[3]", "CLUP", "TC2", nullptr};
    const char* const alphaTC2[] = {"ALPHATEST", "TC2", nullptr};
    const char* const alpha[] = {"ALPHATEST", nullptr};
    const char* const depthWrite[] = {"SHADOW", "LINEAR", nullptr};
    const char* const ambient[] = {"SHADOW", "MCMAP", "ASMAP", nullptr};
    const char* const lightPS[] = {"LTYPE[3]", "CLUP", "MCMAP", "ASMAP", nullptr};
    const char* const env[] = {"FRESNEL", "ASMAP", nullptr};
    const char* const tc2[] = {"TC2", nullptr};
    const char* const inst[] = {"INST", nullptr};
    const char* const instTreePlants[] = {"INST", "TREE", "PLANTS", nullptr};
    const char* const instTree[] = {"INST", "TREE", nullptr};
    const char* const plants[] = {"PLANTS", nullptr};
    MaterialSystem* s = m_pSystem;
    m_Shaders.Build(s, LitShaderSet::AMBIENT_VS, "vs_plantsambient", shadowTC2, inst);
    m_Shaders.Build(s, LitShaderSet::LIGHT_VS, "vs_light", light, instTreePlants);
    m_Shaders.Build(s, LitShaderSet::DEPTH_VS, "vs_plantsdepth", shadowTC2, inst);
    m_Shaders.Build(s, LitShaderSet::SHADOW_VS, "vs_shadow", alphaTC2, inst);
    m_Shaders.Build(s, LitShaderSet::SHADOW_PS, "ps_shadow", alpha, nullptr);
    m_Shaders.Build(s, LitShaderSet::DEPTHWRITE_PS, "ps_plantsdepth", depthWrite, nullptr);
    m_Shaders.Build(s, LitShaderSet::AMBIENT_PS, "ps_plantsambient", ambient, nullptr);
    m_Shaders.Build(s, LitShaderSet::LIGHT_PS, "ps_light", lightPS, plants);
    m_Shaders.Build(s, LitShaderSet::ENV_PS, "ps_lightenv", env, nullptr);
    m_Shaders.Build(s, LitShaderSet::ENV_VS, "vs_envmap", tc2, instTree);
    m_Shaders.ambientOverlay = false;
    if (Renderer* r = RendererOf(m_pSystem))
        m_iDepthStencil = r->CreateDepthStencilState(
            DepthStencilStateDef(true, false, CMPFUNC_LESSEQUAL, true, false, STENCILOP_KEEP, STENCILOP_KEEP,
                                 STENCILOP_REPLACE, CMPFUNC_NOTEQUAL, 0xFF, 0xFF));
    return 0;
}

void MatPlantsDX9::OnMaterialFinalize(Material* material)
{
    MatGeneric::OnMaterialFinalize(material);
    material->SetInteger(MV_ALPHA_TEST, ALPHA_REFERENCE);
    material->SetFlags(FLAG_ALPHATEST);
}

void MatPlantsDX9::OnSet(Pipeline* pipeline, PassType pass)
{
    MatGeneric::OnSet(pipeline, pass);
    LitOnSet(m_pSystem, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    switch (pass) {
    case PASS_DEPTH: {
        const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
        r->SetVertexShaderConstant(31, eye);
        r->SetVertexDeclaration(GetDeclaration(DECL_FULL));
        ISuperShader* vs = m_Shaders[LitShaderSet::DEPTH_VS];
        r->SetVertexShader(vs ? vs->GetVShader(0, 0) : nullptr);
        SetFilterMode(0, 0u);
        SamplerFilterState filter;
        filter.m_iValue = m_pSystem->GetFilterWord(1);
        r->SetSamplerFilterState(3, r->CreateSamplerFilterState(filter));
        ISuperShader* ps = m_Shaders[LitShaderSet::DEPTHWRITE_PS];
        r->SetPixelShader(ps ? ps->GetPShader(0, 1) : nullptr);
        BindNoise(r, pipeline, 7);
        break;
    }
    case PASS_SHADOW: {
        ISuperShader* ps = m_Shaders[LitShaderSet::DEPTHWRITE_PS];
        r->SetPixelShader(ps ? ps->GetPShader(1, 0) : nullptr);
        break;
    }
    case PASS_SHADOWOMNI: {
        ISuperShader* ps = m_Shaders[LitShaderSet::SHADOW_PS];
        r->SetPixelShader(ps ? ps->GetPShader(1) : nullptr);
        break;
    }
    case PASS_DIFFUSESPECULAR:
        BindNoise(r, pipeline, 8);
        break;
    default:
        break;
    }
}

void MatPlantsDX9::BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData)
{
    MatGeneric::BeginPass(pipeline, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    if (pass == PASS_SHADOWOMNI)
        r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0); // the shader tests alpha
    BindMaterialTexture(r, 0, material, MV_DIFFUSE_MAP, pipeline);

    const int tc2 = HasSecondUVSet(material) ? 1 : 0;
    const bool depthLike = pass == PASS_DEPTH || pass == PASS_SHADOW || pass == PASS_SHADOWOMNI;
    Texture* normal = nullptr;
    if (!depthLike) {
        r->SetVertexDeclaration(GetDeclaration(tc2 ? DECL_FULL_UV2 : DECL_FULL));
        normal = SurfaceNormalTexture(m_pSystem, material, false, pipeline);
    }
    int mcmap = 0, asmap = 0;
    if (pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH || pass == PASS_DIFFUSESPECULAR) {
        r->SetTexture(1, normal);
        SetAddressMode(1, material, MV_NORMAL_MAP);
        if (material->IsVariableSet(MV_DIFFUSE_MAP2)) {
            BindMaterialTexture(r, 2, material, MV_DIFFUSE_MAP2, pipeline);
            mcmap = 1;
        }
        if (material->IsVariableSet(MV_AS_MAP)) {
            BindMaterialTexture(r, 3, material, MV_AS_MAP, pipeline);
            asmap = 1;
        }
    }

    const uint textured = GetDeclaration(tc2 ? DECL_POSITION_UV2 : DECL_POSITION_UV);
    const LitShaderSet& s = m_Shaders;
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
        ISuperShader* vs = s[LitShaderSet::DEPTH_VS];
        r->SetVertexShader(vs ? vs->GetVShader(1, tc2) : nullptr);
        break;
    }
    case PASS_SHADOWOMNI: {
        const MaterialPassHooks& hooks = GetMaterialPassHooks();
        MaterialLightParams light;
        if (passData && hooks.light && hooks.light(passData, &light)) {
            const float inverse = light.radius != 0.0f ? 1.0f / light.radius : 0.0f;
            const float row[4] = {light.position.x, light.position.y, light.position.z,
                                  std::isfinite(inverse) ? inverse : 0.0f};
            r->SetVertexShaderConstantF(11, row, 1);
        }
        r->SetVertexDeclaration(textured);
        bind(LitShaderSet::SHADOW_VS, {1, tc2}, LitShaderSet::SHADOW_PS, {1});
        break;
    }
    case PASS_AMBIENT:
    case PASS_AMBIENTDEPTH: {
        const float a = material->GetScalarDef(MV_NMAP_ATTENUATION, 0.7f);
        const float k = material->GetScalarDef(MV_BACKFACE_ATTENUATION, 0.5f);
        const float c7[4] = {a, 1.0f - a, 0.0f, -k};
        SendAmbientSurfaceConstants(this, pipeline, material, c7);
        const int shadow = material->IsShadowReceiver() ? 1 : 0;
        bind(LitShaderSet::AMBIENT_VS, {shadow, tc2}, LitShaderSet::AMBIENT_PS, {shadow, mcmap, asmap});
        break;
    }
    case PASS_DIFFUSESPECULAR: {
        const LitLightOptions light = SendLightSurfaceConstants(this, pipeline, material, passData);
        const int clup = light.projected ? 1 : 0;
        bind(LitShaderSet::LIGHT_VS, {light.type, clup, tc2}, LitShaderSet::LIGHT_PS,
             {light.type, clup, mcmap, asmap});
        r->SetDepthStencilState(m_iDepthStencil, 1);
        break;
    }
    case PASS_ENVIRONMENT: {
        const TextureMap* env = material->GetTextureMap(MV_ENVIRONMENT_MAP, pipeline, passData);
        r->SetTexture(3, env ? env->texture : nullptr);
        r->SetTexture(0, normal);
        SetAddressMode(0, material, MV_NORMAL_MAP);
        const int fresnel = SendEnvironmentSurfaceConstants(r, material) ? 1 : 0;
        bind(LitShaderSet::ENV_VS, {tc2}, LitShaderSet::ENV_PS, {fresnel, 0});
        break;
    }
    default:
        break;
    }
    r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
}

void MatPlantsDX9::SetModel(Pipeline* pipeline, PassType pass, ModelContext* context)
{
    MatGeneric::SetModel(pipeline, pass, context);
    if (Renderer* r = RendererOf(m_pSystem))
        SendObjectConstants(r, context, true);
}

void MatPlantsDX9::RenderPass(Pipeline*, PassType, Material*, IMesh* mesh, void*)
{
    DrawSingleInstance(m_pSystem, this, mesh);
}

void MatPlantsDX9::BeginInstanced(Pipeline* pipeline, PassType pass, ModelContext* context, Material* material,
                                  IMesh* mesh, void* passData)
{
    MatGeneric::BeginInstanced(pipeline, pass, context, material, mesh, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh)
        return;
    BindInstancedStreams(r, this, mesh);
    BeginPass(pipeline, pass, material, passData);
}

float MatPlantsDX9::CrossfadeValue(PassType pass, uint objectFlags, float weight)
{
    if (pass == PASS_SHADOW || pass == PASS_SHADOWOMNI || !(objectFlags & (MOF_CROSSFADE1 | MOF_CROSSFADE2)))
        return -1.0f;
    return 2.0f * weight * weight - 1.0f;
}

void MatPlantsDX9::RenderInstances(Pipeline*, PassType pass, IMesh* mesh, ModelContext** contexts, uint count)
{
    const CrossfadePass user{pass};
    DrawInstanceChunks(m_pSystem, mesh, contexts, count, LastFloat, &user);
}

} // namespace qlr
