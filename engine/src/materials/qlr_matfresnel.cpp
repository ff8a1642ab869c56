// "GenericFresnel": shader set, finalisation, per-pass registers and the
// instanced drawing of the Fresnel-weighted ambient surface.
#include "materials/qlr_matfresnel.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_texture.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

namespace {

const char* const OPT_TC2[] = {"TC2", nullptr};
const char* const OPT_MCMAP_ASMAP[] = {"MCMAP", "ASMAP", nullptr};
const char* const OPT_ALPHATEST_TC2[] = {"ALPHATEST", "TC2", nullptr};
const char* const OPT_ALPHATEST_LINEAR[] = {"ALPHATEST", "LINEAR", nullptr};
const char* const DEF_INST[] = {"INST", nullptr};

const SuperShaderKey FRESNEL_SHADERS[MatFresnelDX9::NUM_SHADERS] = {
    {"vs_fresnelambient", PROFILE_VS_3_0, OPT_TC2, DEF_INST},
    {"ps_fresnelambient", PROFILE_PS_3_0, OPT_MCMAP_ASMAP, nullptr},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_INST},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
};

constexpr uint USAGE_DIFFUSE = 0;
constexpr uint USAGE_NORMALMAP = 2;
// Description flag of skinned meshes, which this class does not draw.
constexpr uint FLAG_SKINNED = 0x4;

} // namespace

MatFresnelDX9::~MatFresnelDX9()
{
    ReleaseSuperShaders(m_Shaders, NUM_SHADERS);
}

bool MatFresnelDX9::HasType(CStr type) const
{
    return type.cstr() && (std::strcmp(type.cstr(), "GenericFresnel") == 0 || MatGeneric::HasType(type));
}

int MatFresnelDX9::OnInit(TiXmlElement* settings)
{
    if (MatGeneric::OnInit(settings) != 0)
        return 4;
    if (!m_pSystem || !m_pSystem->GetRenderer())
        return 0;
    CreateVertexDeclarations(false);
    RequestSuperShaders(m_pSystem, m_Shaders, FRESNEL_SHADERS, NUM_SHADERS);
    return 0;
}

bool MatFresnelDX9::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, GetName()) != 0)
        return false;
    return (description.creationFlags & FLAG_SKINNED) == 0;
}

void MatFresnelDX9::OnMaterialFinalize(Material* material)
{
    MatGeneric::OnMaterialFinalize(material);
    if (!material->IsVariableSet(MV_DIFFUSE_MAP) && m_pSystem) {
        Texture* white = m_pSystem->GetTexture(MV_WHITE_TEXTURE);
        if (white)
            white->AddRef();
        material->SetTexture(MV_DIFFUSE_MAP, white);
    }
    if (!material->IsVariableSet(MV_FRESNEL))
        material->SetScalar(MV_FRESNEL, 0.0f);
    if (!material->IsVariableSet(MV_REFLECTION))
        material->SetScalar(MV_REFLECTION, 0.0f);
    if (!material->IsVariableSet(MV_REFLECTION_TINT))
        material->SetDefaultValue(MV_REFLECTION_TINT);
    material->ClearFlags(MF_SHADOWRECEIVER);
    material->DisablePass(PASS_DIFFUSESPECULAR);
    material->DisablePass(PASS_ENVIRONMENT);
}

void MatFresnelDX9::OnSet(Pipeline* pipeline, PassType pass)
{
    MatGeneric::OnSet(pipeline, pass);
    Renderer* r = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!r)
        return;
    r->ClearStreamSource(1);
    if (pass == PASS_DEPTH) {
        r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
        SetFilterMode(0, USAGE_DIFFUSE);
    } else if (pass == PASS_SHADOW || pass == PASS_SHADOWOMNI) {
        SetFilterMode(0, USAGE_DIFFUSE);
    } else if (IsAmbient(pass)) {
        SetFilterMode(0, USAGE_DIFFUSE);
        SetFilterMode(1, USAGE_NORMALMAP);
        SetFilterMode(2, USAGE_DIFFUSE);
        SetFilterMode(3, USAGE_DIFFUSE);
    }
}

uint MatFresnelDX9::BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData)
{
    MatGeneric::BeginPass(pipeline, pass, material, passData);
    Renderer* r = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!r)
        return 0;
    const int tc2 = (material->GetCreationFlags() & MatVertexLitPerpixDX9::FORMAT_TC2) ? 1 : 0;
    auto bind = [&](uint sampler, uint index) {
        const TextureMap* map = material->GetTextureMap(index, pipeline, nullptr);
        r->SetTexture(sampler, map ? map->texture : nullptr);
        SetAddressMode(sampler, material, index);
    };

    if (pass >= PASS_AMBIENT && pass <= PASS_ENVIRONMENT) {
        r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_FULL_UV2 : DECL_FULL]);
        Texture* normal = LitNormalTexture(m_pSystem, material, pipeline);
        if (!IsAmbient(pass))
            return 1;
        bind(0, MV_DIFFUSE_MAP);
        r->SetTexture(1, normal);
        SetAddressMode(1, material, MV_NORMAL_MAP);
        int mcmap = 0, asmap = 0;
        if (material->IsVariableSet(MV_DIFFUSE_MAP2)) {
            bind(2, MV_DIFFUSE_MAP2);
            mcmap = 1;
            const int lerp = material->GetBoolean(MV_LERP_MCMAP) ? 1 : 0;
            r->SetPixelShaderConstantB(0, &lerp, 1);
        }
        if (material->IsVariableSet(MV_AS_MAP)) {
            bind(3, MV_AS_MAP);
            asmap = 1;
        }
        const float f = Finite(material->GetScalarDef(MV_FRESNEL, 0.0f) * 8.0f);
        const float fresnel[4] = {f < 0.0f ? -f : f, f < 0.0f ? 1.0f : -1.0f, f < 0.0f ? 0.0f : 1.0f, 0.0f};
        r->SetPixelShaderConstantF(10, fresnel, 1);

        float(*rows)[4] = &Renderer::m_PSConstants[2];
        LitAmbientRows(material, pipeline, GetContext(), rows);
        float k = material->GetScalarDef(MV_REFLECTION, 0.0f);
        if (IsReflectionFromAlpha(k))
            k = 1.0f;
        const FColor tint = material->GetColorDef(MV_REFLECTION_TINT, FColor{1, 1, 1, 1});
        const float reflection[4] = {tint.r * k, tint.g * k, tint.b * k, tint.a * k};
        for (uint i = 0; i < 4; ++i)
            rows[5][i] = Finite(reflection[i]);
        Renderer::m_iStartPSConstants = 2;
        Renderer::m_iNumPSConstants = 6;
        r->EndPixelShaderConstant();

        const ISuperShader* ps = m_Shaders[SS_AMBIENT_PS];
        const ISuperShader* vs = m_Shaders[SS_AMBIENT_VS];
        r->SetPixelShader(ps ? ps->GetPShader(mcmap, asmap) : nullptr);
        r->SetVertexShader(vs ? vs->GetVShader(tc2) : nullptr);
        return 1;
    }

    // Depth, Shadow and ShadowOmni.
    const int test = material->IsFlagSet(FLAG_ALPHATEST) ? 1 : 0;
    const int linear = pass == PASS_DEPTH ? 1 : 0;
    if (test) {
        r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_POSITION_UV2 : DECL_POSITION_UV]);
        bind(0, MV_DIFFUSE_MAP);
    } else {
        r->SetVertexDeclaration(m_Declarations[DECL_POSITION]);
    }
    const ISuperShader* ps = m_Shaders[SS_DEPTHWRITE_PS];
    const ISuperShader* vs = m_Shaders[SS_DEPTH_VS];
    r->SetPixelShader(ps ? ps->GetPShader(test, linear) : nullptr);
    r->SetVertexShader(vs ? vs->GetVShader(test, tc2) : nullptr);
    return 1;
}

void MatFresnelDX9::SetModel(Pipeline* pipeline, PassType pass, ModelContext* context)
{
    MatGeneric::SetModel(pipeline, pass, context);
    Renderer* r = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!r)
        return;
    float rows[4][4];
    GetMaterialObjectRows(context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 3);
}

void MatFresnelDX9::RenderPass(Pipeline*, PassType, Material*, IMesh* mesh, void*)
{
    DrawSingleInstance(m_pSystem, GetInstanceBuffer(), mesh);
}

void MatFresnelDX9::BeginInstanced(Pipeline* pipeline, PassType pass, ModelContext* context, Material* material,
                                   IMesh* mesh, void* passData)
{
    MatGeneric::BeginInstanced(pipeline, pass, context, material, mesh, passData);
    Renderer* r = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!r || !mesh)
        return;
    BindInstanceStreams(r, mesh, GetInstanceBuffer());
    BeginPass(pipeline, pass, material, passData);
}

void MatFresnelDX9::RenderInstances(Pipeline*, PassType, IMesh* mesh, ModelContext** contexts, uint count)
{
    DrawInstanceChunks(m_pSystem, mesh, contexts, count, false);
}

} // namespace qlr
