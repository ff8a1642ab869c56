// "VolumetricLight": the cone geometry worked out per mesh, the pass state
// and the constants of the slice shaders.
#include "materials/qlr_matvollight.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_fogblend.h"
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

uint MatVolLight::MV_LIGHT_MAP, MatVolLight::MV_EMISSIVE, MatVolLight::MV_INTENSITY, MatVolLight::MV_FOV,
    MatVolLight::MV_DIST_ATT, MatVolLight::MV_ANGLE_ATT, MatVolLight::MV_DIST_BIAS, MatVolLight::MV_DIST_BIAS_SOFT,
    MatVolLight::MV_SOFT_DIST, MatVolLight::MV_SOFT_BIAS, MatVolLight::MV_SOFTSLICE;

namespace {

constexpr uint DEPTH_TEST_NOWRITE = 2;
// The flag the class marks its materials with.
constexpr uint FLAG_VOLUME = 1u << 22;
constexpr uint CLEARED_FLAGS = (1u << 15) | (1u << 16) | (1u << 17) | (1u << 21);
constexpr uint FLAG_ZENABLE = 1u << 18;
constexpr float BOX_START = 9999999.0f;

const char* const NO_OPTIONS[] = {nullptr};
const char* const PS_OPTIONS[] = {"PROJTEX", "SOFTSLICE", "BIAS", nullptr};
const char* const STEREO_DEFINES[] = {"STEREO", nullptr};

float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

Vector3 Column(const Matrix34& m, uint c)
{
    return Vector3(m.m[0][c], m.m[1][c], m.m[2][c]);
}

Vector3 RowOf(const Matrix34& m, uint r)
{
    return Vector3(m.m[r][0], m.m[r][1], m.m[r][2]);
}

// The 3x3 part of a 3x4 matrix applied to a vector.
Vector3 Rotate(const Matrix34& m, const Vector3& v)
{
    return Vector3(Vector3::Dot(RowOf(m, 0), v), Vector3::Dot(RowOf(m, 1), v), Vector3::Dot(RowOf(m, 2), v));
}

Vector3 RotateLocal(const Matrix34& m, float x, float y, float z)
{
    return Rotate(m, Vector3(x, y, z));
}

// (v, w) * M, first three components.
Vector3 Apply(const Matrix44& m, const Vector3& v, float w)
{
    const Vector4 r = m.TransformRow(Vector4(v, w));
    return Vector3(r.x, r.y, r.z);
}

float Length(const Vector3& v)
{
    return std::sqrt(Vector3::Dot(v, v));
}

// The far-plane corners in normalised device coordinates.
const Vector3* FarCorners()
{
    static const Vector3 corners[4] = {Vector3(-1, -1, 1), Vector3(1, -1, 1), Vector3(-1, 1, 1), Vector3(1, 1, 1)};
    return corners;
}

// A value clamped into [low, high] (low for a NaN); true when it changed.
bool ClampInto(float& v, float low, float high)
{
    const float was = v;
    v = !(v >= low) ? low : (v > high ? high : v);
    return v != was;
}

} // namespace

MatVolLight::MatVolLight(MaterialSystem* system) : MaterialClass(system)
{
    MV_LIGHT_MAP = AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffusemap", "", "texture", nullptr, "Diffuse texture"));
    MV_EMISSIVE =
        AddVarDef(MaterialVarDef(DVT_COLOR, "emissive", "1 1 1 1", "color", nullptr,
                                 "Color of reflected element of material. When not set, its's just white."));
    MV_INTENSITY = AddVarDef(MaterialVarDef(DVT_FLOAT, "intensity", "1", "slider", "0.0 20 0.01",
                                            "Light intensity - multiplicator of color."));
    MV_FOV = AddVarDef(MaterialVarDef(DVT_FLOAT, "fov", "30", "slider", "1 85 0.1", "Fov"));
    MV_DIST_ATT =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "distatt", "320", "slider", "1 3200 1", "Distance of spot light"));
    MV_ANGLE_ATT = AddVarDef(MaterialVarDef(DVT_FLOAT, "angleatt", "1", "slider", "1 10 0.01",
                                            "Angle attenuation, 1 = linear attenuation"));
    MV_DIST_BIAS = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "distbias", "0", "slider", "0 3200 1", "Distance bias, the bias from cone start"));
    MV_DIST_BIAS_SOFT =
        AddVarDef(MaterialVarDef(DVT_FLOAT, "biassoft", "1", "slider", "1 3200 1", "Distance bias softness"));
    MV_SOFT_DIST = AddVarDef(MaterialVarDef(DVT_INT, "softdistance", "0", "slider", "0 128 1",
                                            "Distance for soft fade, in units, zero = disable soft fade."));
    MV_SOFT_BIAS =
        AddVarDef(MaterialVarDef(DVT_INT, "softbias", "0", "slider", "-128 128 1", "Bias of soft sprite."));
    MV_SOFTSLICE = AddVarDef(
        MaterialVarDef(DVT_BOOL, "softslice", "false", "checkbox", nullptr,
                       "If true, the soft effect is computed per each slice (thus more expensive shader is used)"));
}

bool MatVolLight::HasType(CStr type) const
{
    return IsTypeOf(type, "VolumetricLight");
}

// The description names the class by its type name, not by the registered
// one: material descriptions that ask for "VolumetricLight" find nothing.
bool MatVolLight::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, "MatVolLight") != 0)
        return false;
    return (description.creationFlags & 0x7C) == 0;
}

int MatVolLight::OnInit(TiXmlElement*)
{
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    VertexDeclaration d;
    AppendPosition(d, true, DECLTYPE_UBYTE4N);
    d.Append(0, DECLTYPE_UBYTE4N, DECLUSAGE_NORMAL, 0);
    d.Append(0, DECLTYPE_SHORT2, DECLUSAGE_TEXCOORD, 0);
    m_iDeclaration = MakeDeclaration(renderer, d);
    const SuperShaderKey keys[NUM_SHADERS] = {
        {"vs_vollight", PROFILE_VS_3_0, NO_OPTIONS, nullptr},
        {"ps_vollight", PROFILE_PS_3_0, PS_OPTIONS, nullptr},
        {"ps_vollight", PROFILE_PS_3_0, PS_OPTIONS, STEREO_DEFINES},
        {"ps_color", PROFILE_PS_3_0, NO_OPTIONS, nullptr},
    };
    RequestSuperShaders(m_pSystem, m_Shaders, keys, NUM_SHADERS);
    return 0;
}

void MatVolLight::OnMaterialFinalize(Material* material)
{
    bool clamped = ClampNonFiniteValues(this, material);
    if (!material->IsVariableSet(MV_LIGHT_MAP)) {
        Texture* white = m_pSystem ? m_pSystem->GetTexture(MV_WHITE_TEXTURE) : nullptr;
        if (white)
            white->AddRef();
        material->SetTexture(MV_LIGHT_MAP, white);
    }
    for (uint index : {MV_EMISSIVE, MV_INTENSITY, MV_DIST_ATT, MV_DIST_BIAS, MV_DIST_BIAS_SOFT, MV_FOV, MV_ANGLE_ATT,
                       MV_SOFT_BIAS, MV_SOFT_DIST, MV_SOFTSLICE})
        if (!material->IsVariableSet(index))
            material->SetDefaultValue(index);

    // Values whose constants would divide by zero or turn infinite: a cone
    // needs an angle between 1 and 85 degrees (tangent and its inverse), a
    // length and a bias softness of at least 1, an angle attenuation of at
    // least 1 (never the cosine of the cone) and a soft distance of at
    // least 0. Values bound to script variables are left alone.
    struct Limit {
        uint index;
        float low, high;
    } limits[] = {
        {MV_FOV, 1.0f, 85.0f},
        {MV_DIST_ATT, 1.0f, 3.4e38f},
        {MV_ANGLE_ATT, 1.0f, 3.4e38f},
        {MV_DIST_BIAS_SOFT, 1.0f, 3.4e38f},
    };
    for (const Limit& l : limits) {
        if (material->IsVariableFromScript(l.index))
            continue;
        float v = material->GetScalarConst(l.index);
        if (ClampInto(v, l.low, l.high)) {
            material->SetScalar(l.index, v);
            clamped = true;
        }
    }
    if (!material->IsVariableFromScript(MV_SOFT_DIST) && material->GetIntegerConst(MV_SOFT_DIST) < 0) {
        material->SetInteger(MV_SOFT_DIST, 0);
        clamped = true;
    }
    // k and m of the soft fade take softdistance + softbias + 1 - softbias:
    // keep the sum within what a float adds exactly.
    for (uint index : {MV_SOFT_DIST, MV_SOFT_BIAS}) {
        if (material->IsVariableFromScript(index))
            continue;
        const int v = material->GetIntegerConst(index);
        const int limited = v > 1000000 ? 1000000 : (v < -1000000 ? -1000000 : v);
        if (limited != v) {
            material->SetInteger(index, limited);
            clamped = true;
        }
    }

    for (uint pass : {PASS_DEPTH, PASS_SHADOW, PASS_SHADOWOMNI, PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT})
        material->DisablePass(pass);
    material->SetSortType(SORT_TRANSLUCENT);
    material->ClearFlags(CLEARED_FLAGS);
    material->SetFlags(FLAG_ZENABLE | FLAG_VOLUME);
    if (clamped)
        LogClampedMaterial(material);
}

void MatVolLight::OnSet(const MaterialHost* host, PassType)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    namespace gfx = plat::gfx9;
    r->SetRenderState(gfx::RS_POINTSPRITEENABLE, 0);
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r->SetRenderState(gfx::RS_FILLMODE, gfx::FILL_SOLID);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
    r->SetRenderState(gfx::RS_ALPHAREF, 1);
    r->SetRenderState(gfx::RS_ALPHAFUNC, CMPFUNC_GREATEREQUAL);
    r->SetDepthStencilState(DEPTH_TEST_NOWRITE, 0);
    r->SetBlendState(0, BlendState(BLEND_ONE, BLENDOP_ADD, BLEND_ONE, BLEND_ONE, BLENDOP_ADD, BLEND_ONE));
    r->SetSamplerAddressState(1, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(1, SAMPLERFILTER_POINT);

    float rows[4][4];
    const Matrix44& projection = m_pSystem->GetMatrix(MV_PROJECTTRANS_MATRIX);
    for (uint i = 0; i < 4; ++i)
        Row(rows[i], projection.m[i].x, projection.m[i].y, projection.m[i].z, projection.m[i].w);
    r->SetVertexShaderConstantF(16, rows[0], 4);
    r->SetVertexShaderConstantF(20, &m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX).m[0][0], 3);
    const Vector4& eye = m_pSystem->GetVector(MV_EYE_POS);
    Row(rows[0], eye.x, eye.y, eye.z, eye.w);
    r->SetVertexShaderConstantF(31, rows[0], 1);

    // The fog block, black, with the height fog of the eye.
    MaterialFogParams fog{};
    const bool hasFog = world.FogParams(&fog);
    const float z = eye.z < -64000.0f ? -64000.0f : (eye.z > 64000.0f ? 64000.0f : eye.z);
    const float height = hasFog ? world.HeightFogAt(z) : 0.0f;
    Vector4 fogRows[4];
    BlendFogRows(fog, height, MaterialEnums::Additive(), fogRows);
    float(*staged)[4] = &Renderer::m_VSConstants[0];
    for (uint i = 0; i < 4; ++i)
        Row(staged[i], fogRows[i].x, fogRows[i].y, fogRows[i].z, fogRows[i].w);
    Renderer::m_iStartVSConstants = 0;
    Renderer::m_iNumVSConstants = 4;
    r->EndVertexShaderConstant();

    // The viewport within its target (a target of no size counts as 1).
    const RenderViewport& viewport = r->GetViewport();
    const float tw = r->GetTargetWidth() ? float(r->GetTargetWidth()) : 1.0f;
    const float th = r->GetTargetHeight() ? float(r->GetTargetHeight()) : 1.0f;
    Row(rows[0], float(viewport.width) / tw, float(viewport.height) / th, (float(viewport.x) + 0.5f) / tw,
        (float(viewport.y) + 0.5f) / th);
    r->SetVertexShaderConstantF(15, rows[0], 1);

    r->SetTexture(1, world.DepthTexture());

    // The four view rays through the far-plane corners, in world space.
    Matrix44 inverseProjection, inverseView;
    if (!m_pSystem->GetMatrix(MV_PROJECT_MATRIX).GetInverse(inverseProjection))
        inverseProjection.SetIdentity();
    if (!m_pSystem->GetMatrix(MV_VIEW_MATRIX).GetInverse(inverseView))
        inverseView.SetIdentity();
    for (uint i = 0; i < 4; ++i) {
        const Vector4 p = inverseProjection.TransformRow(Vector4(FarCorners()[i], 1.0f));
        const float w = std::fabs(p.w) > 1e-10f ? p.w : 1.0f;
        const Vector3 viewDir(p.x / w, p.y / w, p.z / w);
        const Vector3 dir = Apply(inverseView, viewDir, 0.0f);
        Row(rows[i], dir.x, dir.y, dir.z, 0.0f);
    }
    r->SetVertexShaderConstantF(46, rows[0], 4);

    r->SetVertexDeclaration(m_iDeclaration);
    r->ClearStreamSource(1);

    auto* device = m_pSystem->GetRenderer();
    if (r->IsStereoEnabled()) {
        r->SetTexture(2, device->GetStereoTarget());
        r->SetSamplerAddressState(2, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(2, SAMPLERFILTER_LINEAR);
        const float ratio = float(viewport.width) / tw;
        Row(rows[0], ratio, ratio, ratio, ratio);
        r->SetPixelShaderConstantF(16, rows[0], 1);
    }
    r->SetVertexShader(m_Shaders[SS_VS] ? m_Shaders[SS_VS]->GetVShader() : nullptr);
}

uint MatVolLight::BeginPass(const MaterialHost* host, PassType, Material* material, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !material)
        return 0;
    const float intensity = material->GetScalarDef(MV_INTENSITY, 1.0f);
    const FColor e = material->GetColorDef(MV_EMISSIVE, FColor{1, 1, 1, 1});
    const FColor color{e.r * intensity, e.g * intensity, e.b * intensity, e.a * intensity};
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    // A NaN counts as dark.
    if (!(luminance >= 0.001f)) {
        m_bSkip = true;
        return 0;
    }
    m_bSkip = false;

    const TextureMap* map = material->GetTextureMap(MV_LIGHT_MAP, host, nullptr);
    if (map && map->texture)
        r->SetTexture(0, map->texture);
    r->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
    r->SetSamplerFilterState(0, SAMPLERFILTER_LINEAR);

    m_fConeLength = material->GetScalarDef(MV_DIST_ATT, 320.0f);
    m_fConeAngle = material->GetScalarDef(MV_FOV, 30.0f) * 3.1415927f / 180.0f;
    m_fDistBias = material->GetScalarDef(MV_DIST_BIAS, 0.0f);
    m_fInvBiasSoft = 1.0f / material->GetScalarDef(MV_DIST_BIAS_SOFT, 1.0f);
    m_iSoftBias = material->IsVariableSet(MV_SOFT_BIAS) ? material->GetInteger(MV_SOFT_BIAS) : 0;
    m_iSoftDistance = material->IsVariableSet(MV_SOFT_DIST) ? material->GetInteger(MV_SOFT_DIST) : 0;

    const float c = std::cos(m_fConeAngle);
    const float a = material->GetScalarDef(MV_ANGLE_ATT, 1.0f);
    const float j = 1.0f / (a - c);
    const float k = -c * j;

    float(*staged)[4] = &Renderer::m_PSConstants[0];
    const Vector4& depth = m_pSystem->GetVector(MV_DEPTH_PARAMS);
    Row(staged[0], depth.x, depth.y, depth.z, depth.w);
    Row(staged[1], color.r, color.g, color.b, color.a);
    Row(staged[2], j, k, 0.0f, 1.0f / m_fConeLength);
    Renderer::m_iStartPSConstants = 0;
    Renderer::m_iNumPSConstants = 3;
    r->EndPixelShaderConstant();

    const uint renderType = world.ViewRenderType();
    if (renderType == MATERIAL_RENDERTYPE_WIREFRAME) {
        r->SetRenderState(plat::gfx9::RS_FILLMODE, plat::gfx9::FILL_WIREFRAME);
        const float white[4] = {1, 1, 1, 1};
        r->SetPixelShaderConstantF(2, white, 1);
        r->SetPixelShader(m_Shaders[SS_COLOR_PS] ? m_Shaders[SS_COLOR_PS]->GetPShader() : nullptr);
        return 1;
    }
    const ISuperShader* ps = m_Shaders[r->IsStereoEnabled() ? SS_PS_STEREO : SS_PS];
    const int projected = map && map->texture ? 1 : 0;
    const int softSlice = material->IsVariableSet(MV_SOFTSLICE) && material->GetBoolean(MV_SOFTSLICE) ? 1 : 0;
    const int bias = m_fDistBias > 1.0f ? 1 : 0;
    r->SetPixelShader(ps ? ps->GetPShader(projected, softSlice, bias) : nullptr);
    return 1;
}

void MatVolLight::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MaterialClass::SetModel(host, pass, context);
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    std::memcpy(m_ContextMatrix.m, rows, sizeof m_ContextMatrix.m);
}

void MatVolLight::RenderPass(const MaterialHost* host, PassType, Material*, IMesh* mesh, void*)
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh || m_bSkip)
        return;
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    float rows[4][4];
    if (const auto* transform = static_cast<const Matrix43*>(world.MeshUserData(mesh))) {
        const Matrix34 local(*transform);
        m_LightMatrix = m_ContextMatrix * local;
        if (!SetGeometryData())
            return;
        Row(rows[0], transform->m[3].x, transform->m[3].y, transform->m[3].z, 0.0f);
        for (uint i = 0; i < 3; ++i)
            Row(rows[1 + i], local.m[i][0], local.m[i][1], local.m[i][2], local.m[i][3]);
        r->SetVertexShaderConstantF(41, rows[0], 4);
        r->SetIndices(mesh->indexBuffer);
    } else {
        m_LightMatrix = m_ContextMatrix;
        if (!SetGeometryData())
            return;
        const float identity[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        r->SetVertexShaderConstantF(41, identity[0], 4);
        // The draw below is indexed for a mesh with indices: it gets them
        // here too, never the indices some earlier mesh left bound.
        r->SetIndices(mesh->indexBuffer);
    }
    DrawPlainMesh(r, mesh);
    m_pSystem->DirtyCurrentRender();
}

MatVolLight::Slices MatVolLight::ComputeSlices()
{
    const Vector4& eye4 = m_pSystem->GetVector(MV_EYE_POS);
    m_EyeOrigin = Column(m_LightMatrix, 3) - Vector3(eye4.x, eye4.y, eye4.z);
    m_Axis = Column(m_LightMatrix, 0);
    Slices slices;
    slices.boxMin = Vector3(BOX_START, BOX_START, BOX_START);
    slices.boxMax = Vector3(-BOX_START, -BOX_START, -BOX_START);
    CreateSlicesDirLCS(slices);
    return slices;
}

bool MatVolLight::SetGeometryData()
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return false;
    const Slices slices = ComputeSlices();
    const float span = slices.span;
    if (!(span >= 1.0f) || slices.boxMin.x >= 1.0f || slices.boxMin.y >= 1.0f || slices.boxMax.x <= -1.0f ||
        slices.boxMax.y <= -1.0f)
        return false;

    for (uint i = 0; i < 3; ++i)
        m_LightMatrix.m[i][3] = slices.start[int(i)];

    float rows[10][4];
    r->SetVertexShaderConstantB(0, slices.inside);
    Row(rows[0], slices.boxMin.x, slices.boxMin.y, slices.boxMax.x, slices.boxMax.y);
    r->SetVertexShaderConstantF(45, rows[0], 1);
    for (uint i = 0; i < 3; ++i)
        Row(rows[i], m_LightMatrix.m[i][0], m_LightMatrix.m[i][1], m_LightMatrix.m[i][2], m_LightMatrix.m[i][3]);
    r->SetVertexShaderConstantF(32, rows[0], 3);
    Row(rows[0], span, span, span, span);
    r->SetVertexShaderConstantF(40, rows[0], 1);

    const Vector3 f = RowOf(m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX), 2);
    const Vector3 normal(slices.facingPlane.x, slices.facingPlane.y, slices.facingPlane.z);
    const float facing = Clamp01(std::fabs(Vector3::Dot(normal, f)) * 20.0f / 7.0f - 3.0f / 7.0f);
    const float c = Vector3::Dot(f, slices.nearest);
    const float d = Vector3::Dot(f, slices.farthest) - c;
    const float e = (d - 2.0f * (d * 0.125f)) * 0.125f;

    const Matrix34 h = m_LightMatrix.Inverse();
    const float s = 0.5f / std::tan(m_fConeAngle);
    const float k = 1.0f / ((float(m_iSoftDistance) + float(m_iSoftBias) + 1.0f) - float(m_iSoftBias));
    const float m = -float(m_iSoftBias) * k;
    const float range = m_pSystem->GetScalar(MV_DEPTH_RANGE);
    const float fade = range > 0.0f ? Clamp01((Length(slices.farthest) / range - 0.9f) * 10.0f) : 0.0f;
    const float plane = -(Vector3::Dot(m_Axis, m_EyeOrigin) + m_fDistBias);

    float(*staged)[4] = &Renderer::m_PSConstants[4];
    Row(staged[0], m_EyeOrigin.x, m_EyeOrigin.y, m_EyeOrigin.z, e);
    Row(staged[1], m_Axis.x, m_Axis.y, m_Axis.z, plane);
    Row(staged[2], f.x, f.y, f.z, c + e);
    Row(staged[3], f.x, f.y, f.z, c + 2.0f * e);
    Row(staged[4], h.m[1][0] * s, h.m[1][1] * s, h.m[1][2] * s, 0.5f);
    Row(staged[5], h.m[2][0] * s, h.m[2][1] * s, h.m[2][2] * s, 0.5f);
    Row(staged[6], slices.facingPlane.x, slices.facingPlane.y, slices.facingPlane.z, slices.facingPlane.w);
    Row(staged[7], f.x, f.y, f.z, facing);
    Row(staged[8], m_Axis.x * m_fInvBiasSoft, m_Axis.y * m_fInvBiasSoft, m_Axis.z * m_fInvBiasSoft,
        plane * m_fInvBiasSoft);
    Row(staged[9], k * (1.0f - fade), m + fade * (1.0f - m), range, 0.0f);
    Renderer::m_iStartPSConstants = 4;
    Renderer::m_iNumPSConstants = 10;
    r->EndPixelShaderConstant();
    return true;
}

float MatVolLight::CreateSlicesDirLCS(Slices& out)
{
    const float t = std::tan(m_fConeAngle);
    const float radius = m_fConeLength * t;
    const float d = m_fDistBias - 10.0f > 0.0f ? m_fDistBias - 10.0f : 0.0f;
    const Vector3& origin = m_EyeOrigin;
    const Matrix34& light = m_LightMatrix;
    const Vector3 axis = Column(light, 0);

    static const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    uint n = 0;
    out.points[n++] = origin + axis * d;
    for (const auto& sgn : signs)
        out.points[n++] = origin + RotateLocal(light, m_fConeLength, sgn[0] * radius, sgn[1] * radius);
    if (d > 1.0f)
        for (const auto& sgn : signs)
            out.points[n++] = origin + RotateLocal(light, d, sgn[0] * d * t, sgn[1] * d * t);
    out.numPoints = n;

    // A plane through the axis that faces the eye.
    Vector3 u = origin;
    const float length = Length(u);
    if (length != 0.0f)
        u = u * (1.0f / length);
    const float a = Vector3::Dot(u, Column(light, 0));
    float b = Vector3::Dot(u, Column(light, 1));
    float c = Vector3::Dot(u, Column(light, 2));
    if (a * axis.x + b * axis.y + c * axis.z < 0.0f) {
        b = -b;
        c = -c;
    }
    const float bc = std::sqrt(b * b + c * c);
    if (bc != 0.0f) {
        b /= bc;
        c /= bc;
    }
    const Vector3 farCentre = RotateLocal(light, m_fConeLength, 0.0f, 0.0f);
    const Vector3 side = RotateLocal(light, m_fConeLength, -c * radius, b * radius);
    Vector3 normal = Vector3::Cross(side - farCentre, farCentre.Negated());
    const float nl = Length(normal);
    if (nl != 0.0f)
        normal = normal * (1.0f / nl);
    out.facingPlane = Vector4(normal.x, normal.y, normal.z, Vector3::Dot(normal, origin));

    // Depths along the view's forward axis.
    const Matrix34& view = m_pSystem->GetMatrix34(MV_VIEWTRANS_MATRIX);
    const Vector3 forward = RowOf(view, 2);
    uint nearest = 0, farthest = 0;
    float nearDepth = Vector3::Dot(out.points[0], forward), farDepth = nearDepth;
    for (uint i = 1; i < n; ++i) {
        const float depth = Vector3::Dot(out.points[i], forward);
        if (depth < nearDepth) {
            nearDepth = depth;
            nearest = i;
        }
        if (depth > farDepth) {
            farDepth = depth;
            farthest = i;
        }
    }
    const float nearPlane = m_pSystem->GetScalar(MV_NEARPLANE);
    out.inside = false;
    if (!(farDepth >= nearPlane + 1.0f)) {
        out.span = 0.0f;
        return 0.0f;
    }
    const Vector4& eye4 = m_pSystem->GetVector(MV_EYE_POS);
    const Vector3 eye(eye4.x, eye4.y, eye4.z);
    if (nearDepth >= nearPlane) {
        out.start = out.points[nearest] + eye;
    } else {
        out.points[nearest] = out.points[nearest] + forward * (nearPlane + 1.0f - nearDepth);
        out.start = eye + forward * (nearPlane + 1.0f);
        out.inside = true;
    }
    out.nearest = out.points[nearest];
    out.farthest = out.points[farthest];

    // The screen box and the largest distance from the start in view.
    const Matrix44& billboard = m_pSystem->GetMatrix(MV_BILLBOARD_MATRIX);
    const Matrix44& projection = m_pSystem->GetMatrix(MV_PROJECT_MATRIX);
    const Vector3 startView = Rotate(view, Apply(billboard, out.start - eye, 1.0f));
    float largest = 0.0f;
    for (uint i = 0; i < n; ++i) {
        Vector3 p = out.points[i];
        const Vector3 q = Rotate(view, Apply(billboard, p, 0.0f)) - startView;
        const float sq = Vector3::Dot(q, q);
        if (sq > largest)
            largest = sq;
        const float ahead = Vector3::Dot(p, forward) - nearPlane;
        if (ahead < 0.0f)
            p = p + forward * (-2.0f * ahead);
        const Vector4 clip = projection.TransformRow(Vector4(Rotate(view, p), 1.0f));
        if (std::fabs(clip.w) > 1e-10f) {
            const Vector3 s(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
            for (int k = 0; k < 3; ++k) {
                if (s[k] < out.boxMin[k])
                    out.boxMin[k] = s[k];
                if (s[k] > out.boxMax[k])
                    out.boxMax[k] = s[k];
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        out.boxMin[k] = out.boxMin[k] < -1.0f ? -1.0f : (out.boxMin[k] > 1.0f ? 1.0f : out.boxMin[k]);
        out.boxMax[k] = out.boxMax[k] < -1.0f ? -1.0f : (out.boxMax[k] > 1.0f ? 1.0f : out.boxMax[k]);
    }
    out.span = std::sqrt(largest);
    return out.span;
}

} // namespace qlr
