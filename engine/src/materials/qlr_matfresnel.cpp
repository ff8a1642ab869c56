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
#include "render/qlr_materialtextures.h"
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

// Description flag of skinned meshes, which this class does not draw.
constexpr uint FLAG_SKINNED = 0x4;

} // namespace

bool MatFresnelDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "GenericFresnel");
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

void MatFresnelDX9::OnSet(const MaterialHost* host, PassType pass)
{
    MatGeneric::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->ClearStreamSource(1);
    if (pass == PASS_DEPTH) {
        r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
        SetFilterMode(0, TEXUSAGE_COLOR);
    } else if (pass == PASS_SHADOW || pass == PASS_SHADOWOMNI) {
        SetFilterMode(0, TEXUSAGE_COLOR);
    } else if (IsAmbient(pass)) {
        SetLitMapFilters();
    }
}

uint MatFresnelDX9::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatGeneric::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    const int tc2 = (material->GetCreationFlags() & MatVertexLitPerpixDX9::FORMAT_TC2) ? 1 : 0;
    if (pass >= PASS_AMBIENT && pass <= PASS_ENVIRONMENT) {
        r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_FULL_UV2 : DECL_FULL]);
        Texture* normal = LitNormalTexture(m_pSystem, material, host);
        if (!IsAmbient(pass))
            return 1;
        const LitMaps maps = BindLitAmbientMaps(material, host, normal);
        const float f = Finite(material->GetScalarDef(MV_FRESNEL, 0.0f) * 8.0f);
        const float fresnel[4] = {f < 0.0f ? -f : f, f < 0.0f ? 1.0f : -1.0f, f < 0.0f ? 0.0f : 1.0f, 0.0f};
        r->SetPixelShaderConstantF(10, fresnel, 1);

        float(*rows)[4] = &Renderer::m_PSConstants[2];
        LitAmbientRows(material, host, GetContext(), rows);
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

        r->SetPixelShader(PS(m_Shaders[SS_AMBIENT_PS], maps.mcmap, maps.asmap));
        r->SetVertexShader(VS(m_Shaders[SS_AMBIENT_VS], tc2));
        return 1;
    }

    // Depth, Shadow and ShadowOmni.
    const int test = material->IsFlagSet(FLAG_ALPHATEST) ? 1 : 0;
    const int linear = pass == PASS_DEPTH ? 1 : 0;
    if (test) {
        r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_POSITION_UV2 : DECL_POSITION_UV]);
        BindMap(0, material, MV_DIFFUSE_MAP, host);
    } else {
        r->SetVertexDeclaration(m_Declarations[DECL_POSITION]);
    }
    r->SetPixelShader(PS(m_Shaders[SS_DEPTHWRITE_PS], test, linear));
    r->SetVertexShader(VS(m_Shaders[SS_DEPTH_VS], test, tc2));
    return 1;
}

void MatFresnelDX9::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MatGeneric::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 3);
}

void MatFresnelDX9::RenderPass(const MaterialHost*, PassType, Material*, IMesh* mesh, void*)
{
    DrawSingleInstance(m_pSystem, GetInstanceBuffer(), mesh);
}

void MatFresnelDX9::BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context, Material* material,
                                   IMesh* mesh, void* passData)
{
    MatGeneric::BeginInstanced(host, pass, context, material, mesh, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh)
        return;
    BindInstanceStreams(r, mesh, GetInstanceBuffer());
    BeginPass(host, pass, material, passData);
}

void MatFresnelDX9::RenderInstances(const MaterialHost* host, PassType, IMesh* mesh, DrawnObject** contexts,
                                    uint count)
{
    DrawInstanceChunks(m_pSystem, host, mesh, contexts, count, false);
}

} // namespace qlr
