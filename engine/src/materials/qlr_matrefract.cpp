// "Refract": variables, layouts, the pass state and the constants of the
// refraction shaders, and one draw per mesh.
#include "materials/qlr_matrefract.h"

#include <cstring>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matvertexlit.h"
#include "materials/qlr_supershader.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint MatRefract::MV_REFRACT_MAP, MatRefract::MV_REFRACT_MATRIX0, MatRefract::MV_REFRACT_MATRIX1,
    MatRefract::MV_REFRACT_SCALE, MatRefract::MV_FORCE_REPAINT;

namespace {

constexpr uint DEPTH_TEST_NOWRITE = 2;
constexpr uint STEREO_SAMPLER = 5;
constexpr uint DEPTH_SAMPLER = 6;

const char* const VS_OPTIONS[] = {"SPECULAR", "SKIN", "TC2", nullptr};
const char* const PS_OPTIONS[] = {"SPECULAR", "NOFOG", nullptr};
const char* const STEREO_DEFINES[] = {"STEREO", nullptr};

// A size to divide by: one that is not positive or not finite counts as 1.
float Divisor(float v)
{
    return v > 0.0f && std::isfinite(v) ? v : 1.0f;
}

Texture* MapTexture(const Material* material, uint index, const MaterialHost* host)
{
    if (!material->IsVariableSet(index))
        return nullptr;
    const TextureMap* map = material->GetTextureMap(index, host, nullptr);
    return map ? map->texture : nullptr;
}

} // namespace

MatRefract::MatRefract(MaterialSystem* system) : MatGeneric(system)
{
    MV_REFRACT_MAP =
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "refractmap", "", "texture", nullptr, "Signed DUDV bumpmap"));
    MV_REFRACT_MATRIX0 = AddVarDef(
        MaterialVarDef(DVT_VECTOR, "matrix0", "1 0 0 0", "vector", nullptr,
                       "Refraction matrix multiplier. Use only very low values (i.e. 0.02 0 0 0"));
    MV_REFRACT_MATRIX1 = AddVarDef(
        MaterialVarDef(DVT_VECTOR, "matrix1", "0 1 0 0", "vector", nullptr,
                       "Refraction matrix multiplier. Use only very low values (i.e. 0 0.02 0 0"));
    MV_REFRACT_SCALE = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "refscale", "1", "slider", "0.01 10 0.01", "Scale of refraction UV"));
    MV_FORCE_REPAINT =
        AddVarDef(MaterialVarDef(DVT_BOOL, "forceRepaint", "false", "checkbox", nullptr,
                                 "Forces repaint when there is another refract effect"));
}

bool MatRefract::HasType(CStr type) const
{
    return IsTypeOf(type, "Refract");
}

bool MatRefract::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, "Refract") != 0)
        return false;
    return (description.creationFlags & 0x78) == 0;
}

int MatRefract::OnInit(TiXmlElement* settings)
{
    if (MatGeneric::OnInit(settings) != 0)
        return 4;
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    for (uint layout = LAYOUT_STATIC; layout <= LAYOUT_SKINNED_UV2; ++layout) {
        const bool skinned = layout >= LAYOUT_SKINNED;
        VertexDeclaration d;
        AppendPosition(d, skinned);
        AppendTangentFrame(d);
        d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 0);
        if (layout & 1)
            d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 1);
        m_Declarations[layout] = MakeDeclaration(renderer, d);
    }
    const SuperShaderKey keys[NUM_SHADERS] = {
        {"vs_refract", PROFILE_VS_3_0, VS_OPTIONS, nullptr},
        {"ps_refract", PROFILE_PS_3_0, PS_OPTIONS, nullptr},
        {"ps_refract", PROFILE_PS_3_0, PS_OPTIONS, STEREO_DEFINES},
    };
    RequestSuperShaders(m_pSystem, m_Shaders, keys, NUM_SHADERS);
    return 0;
}

void MatRefract::OnMaterialFinalize(Material* material)
{
    // The lit surface part also replaces values that are no finite
    // numbers (the refraction matrix and scale among them) and logs that
    // once for the material.
    MatGeneric::OnMaterialFinalize(material);
    material->ClearFlags(FLAG_INSTANCED);
    material->SetFlags(FLAG_RENDERVIEWBEFORE);
    for (uint pass : {PASS_DEPTH, PASS_SHADOW, PASS_SHADOWOMNI, PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT})
        material->DisablePass(pass);
    material->SetSortType(SORT_OVERLAY);
    if (!material->IsVariableSet(MV_REFRACT_SCALE))
        material->SetScalar(MV_REFRACT_SCALE, 1.0f);
    if (!material->IsVariableSet(MV_REFRACT_MATRIX0))
        material->SetVector(MV_REFRACT_MATRIX0, Vector4(0.05f, 0.0f, 0.0f, 0.0f));
    if (!material->IsVariableSet(MV_REFRACT_MATRIX1))
        material->SetVector(MV_REFRACT_MATRIX1, Vector4(0.0f, 0.05f, 0.0f, 0.0f));
    if (!material->IsVariableSet(MV_REFRACT_MAP)) {
        Texture* black = m_pSystem ? m_pSystem->GetTexture(MV_BLACK_TEXTURE) : nullptr;
        if (black)
            black->AddRef();
        material->SetTexture(MV_REFRACT_MAP, black);
        LogSeamF(4, "Material '%s' needs refractmap", material->GetName() ? material->GetName() : "");
    }
}

void MatRefract::OnSet(const MaterialHost* host, PassType pass)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    namespace gfx = plat::gfx9;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    float rows[4][4];
    const Matrix44& projection = m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX);
    for (uint i = 0; i < 4; ++i)
        Row(rows[i], projection.m[i].x, projection.m[i].y, projection.m[i].z, projection.m[i].w);
    r->SetVertexShaderConstantF(16, rows[0], 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    if (pass >= PASS_AMBIENT) {
        const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
        Row(rows[0], eye.x, eye.y, eye.z, eye.w);
        r->SetVertexShaderConstantF(31, rows[0], 1);
    }
    r->SetDepthStencilState(DEPTH_TEST_NOWRITE, 0);
    if (pass != PASS_SHADOW)
        r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);

    // Where the viewport lies in the pipeline's target (a target of no
    // size counts as 1 so that nothing divides by zero).
    float tw = 0.0f, th = 0.0f;
    if (!world.TargetSize(&tw, &th)) {
        tw = float(r->GetTargetWidth());
        th = float(r->GetTargetHeight());
    }
    tw = Divisor(tw);
    th = Divisor(th);
    const RenderViewport& viewport = r->GetViewport();
    Row(rows[0], float(viewport.width) / tw, float(viewport.height) / th, (float(viewport.x) + 0.5f) / tw,
        (float(viewport.y) + 0.5f) / th);
    r->SetPixelShaderConstantF(11, rows[0], 1);

    SetFilterMode(0, TEXUSAGE_COLOR);
    r->SetSamplerAddressState(1, SAMPLERADDRESS_CLAMP);
    SamplerFilterState screen;
    screen.m_iValue = m_pSystem->GetFilterWord(FILTERSLOT_POINT);
    r->SetSamplerFilterState(1, r->CreateSamplerFilterState(screen));
    SetFilterMode(2, TEXUSAGE_COLOR);
    SetFilterMode(4, TEXUSAGE_COLOR);
    SetFilterMode(3, TEXUSAGE_NORMALMAP);

    if (r->IsStereoEnabled()) {
        r->SetTexture(STEREO_SAMPLER, m_pSystem->GetRenderer()->GetStereoTarget());
        r->SetSamplerAddressState(STEREO_SAMPLER, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(STEREO_SAMPLER, SAMPLERFILTER_POINT);
    }
    Texture* depth = world.DepthTexture();
    r->SetTexture(DEPTH_SAMPLER, depth ? depth : m_pSystem->GetTexture(MV_WHITE_TEXTURE));
    r->SetSamplerAddressState(DEPTH_SAMPLER, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(DEPTH_SAMPLER, SAMPLERFILTER_POINT);
}

void MatRefract::OnUnset(const MaterialHost*, PassType)
{
    if (m_pSystem)
        m_pSystem->DirtyCurrentRender();
}

uint MatRefract::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    MatGeneric::BeginPass(host, pass, material, passData);
    if (!IsAmbient(pass))
        return 0;

    const uint format = material->GetCreationFlags();
    const int skin = (format & FORMAT_SKINNED) ? 1 : 0;
    const int tc2 = (format & FORMAT_UV2) ? 1 : 0;
    const int specular = material->IsFlagSet(FLAG_ACCEPTSPECULARS) ? 1 : 0;

    // PS c2-c6: colour, emissive, zero, specular colour and exponent,
    // specular bias.
    float(*staged)[4] = &Renderer::m_PSConstants[0];
    const FColor color = material->GetColorDef(MV_COLOR, FColor{1, 1, 1, 1});
    const FColor emissive = material->GetColorDef(MV_EMISSIVE, FColor{0, 0, 0, 0});
    Row(staged[2], color.r, color.g, color.b, color.a);
    Row(staged[3], emissive.r, emissive.g, emissive.b, emissive.a);
    Row(staged[4], 0, 0, 0, 0);
    Row(staged[5], 0, 0, 0, 0);
    Row(staged[6], 0, 0, 0, 0);
    if (specular) {
        MaterialAmbientColors light;
        if (!(m_pContext && world.AmbientColors(m_pContext, &light)))
            light = MaterialAmbientColors();
        const FColor s = material->GetColorDef(MV_SPECULAR_COMBINED, FColor{0, 0, 0, 0});
        const float exponent = material->IsVariableSet(MV_SPECULAR_EXP) ? material->GetScalarConst(MV_SPECULAR_EXP)
                                                                          : 0.0f;
        Row(staged[5], s.r * light.specular.r, s.g * light.specular.g, s.b * light.specular.b, exponent);
        const float b = material->IsVariableSet(MV_SPECULAR_BIAS) ? material->GetScalar(MV_SPECULAR_BIAS) : 0.0f;
        Row(staged[6], b, b, b, b);
    }
    Renderer::m_iStartPSConstants = 2;
    Renderer::m_iNumPSConstants = 5;
    r->EndPixelShaderConstant();

    if (specular) {
        r->SetTexture(3, MapTexture(material, MV_NORMAL_MAP, host));
        SetAddressMode(3, material, MV_NORMAL_MAP);
    }
    r->SetTexture(0, MapTexture(material, MV_REFRACT_MAP, host));
    SetAddressMode(0, material, MV_REFRACT_MAP);
    r->SetTexture(1, m_pSystem->GetRenderViewTexture());

    r->SetVertexShader(VS(m_Shaders[SS_VS], specular, skin, tc2));

    float rows[3][4];
    const Vector4 m0 = material->GetVector(MV_REFRACT_MATRIX0);
    const Vector4 m1 = material->GetVector(MV_REFRACT_MATRIX1);
    Row(rows[0], m0.x, m0.y, m0.z, m0.w);
    Row(rows[1], m1.x, m1.y, m1.z, m1.w);
    r->SetPixelShaderConstantF(8, rows[0], 2);

    Texture* diffuse = MapTexture(material, MV_DIFFUSE_MAP, host);
    r->SetTexture(2, diffuse ? diffuse : m_pSystem->GetTexture(MV_WHITE_TEXTURE));
    SetAddressMode(2, material, MV_DIFFUSE_MAP);
    Texture* diffuse2 = MapTexture(material, MV_DIFFUSE_MAP2, host);
    r->SetTexture(4, diffuse2 ? diffuse2 : m_pSystem->GetTexture(MV_BLACK_TEXTURE));
    SetAddressMode(4, material, MV_DIFFUSE_MAP2);

    const float v = material->GetScalarDef(MV_REFRACT_SCALE, 1.0f);
    const int noFog = material->IsVariableSet(MV_BLEND_MODE) ? 0 : 1;
    Row(rows[2], v, v, v, v);
    if (r->IsStereoEnabled()) {
        r->SetPixelShader(PS(m_Shaders[SS_PS_STEREO], specular, noFog));
        rows[2][2] = Finite(float(r->GetViewport().width) / Divisor(float(r->GetTargetWidth())));
    } else {
        r->SetPixelShader(PS(m_Shaders[SS_PS], specular, noFog));
    }
    r->SetPixelShaderConstantF(10, rows[2], 1);

    r->SetVertexDeclaration(GetDeclaration(uint(2 * skin + tc2)));
    return 1;
}

void MatRefract::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MatGeneric::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 3);
}

void MatRefract::WeightMask(uint n, float out[2][4])
{
    static const float masks[5][2][4] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 1, 0, 0}},
        {{1, 1, 0, 0}, {0, 0, 1, 0}}, {{1, 1, 1, 0}, {0, 0, 0, 1}},
    };
    std::memcpy(out, masks[n < 4 ? n : 4], sizeof masks[0]);
}

void MatRefract::RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh || !IsAmbient(pass))
        return;
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->ClearStreamSource(1);
    r->SetIndices(mesh->indexBuffer);
    if (mesh->matrixCount > 0) {
        float mask[2][4];
        WeightMask(mesh->weightsPerVertex, mask);
        r->SetVertexShaderConstantF(4, mask[0], 2);
        // The register file ends after MAX_BONES matrices.
        const uint count = mesh->matrixCount < MAX_BONES ? mesh->matrixCount : MAX_BONES;
        const float* bones = m_pContext ? world.Bones(m_pContext, mesh, count) : nullptr;
        if (bones)
            r->SetVertexShaderConstantF(FIRST_BONE_REGISTER, bones, 3 * count);
    }
    // A mesh without indices draws its vertices in order.
    DrawPlainMesh(r, mesh);
    if (material && material->IsVariableSet(MV_FORCE_REPAINT) && material->GetBoolean(MV_FORCE_REPAINT))
        m_pSystem->DirtyCurrentRender();
}

} // namespace qlr
