// "GenericVertexlit", "Tree" and "Generic2D": shader sets, per-pass
// registers and samplers, and the instanced drawing of the vertex-lit
// surfaces.
#include "materials/qlr_matvertexlit.h"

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
#include "render/qlr_texture.h"
#include "render/qlr_vertexdeclaration.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

namespace {

// Light types of a pass's light.
constexpr uint LIGHT_SPOT = 3, LIGHT_DIRECTIONAL = 4;
// The deform function "vcmod scale".
constexpr int DEFORM_VCMOD_SCALE = 1;
// Description flags that rule out the vertex-lit forms (skinning and the
// like), and those the 2D form also refuses.
constexpr uint INCOMPATIBLE_3D = 0x7C, INCOMPATIBLE_2D = 0x87C;
constexpr uint FLAG_2D = 1u << 12;

const char* const NO_DEFINES[] = {nullptr};

uint ObjectFlags(const MaterialHost* host, const DrawnObject* context)
{
    const MaterialHost& world = MaterialHost::Of(host);
    return context ? world.ObjectFlags(context) : 0;
}

// Stream 0 from the mesh; indices of the mesh (or none).
void BindMesh(Renderer* r, const IMesh* mesh)
{
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->SetIndices(mesh->indexBuffer);
}

void DrawMesh(Renderer* r, const IMesh* mesh)
{
    if (mesh->indexBuffer)
        r->DrawIndexedPrimitive(mesh->primitiveType, mesh->baseVertex, 0, uint(mesh->vertexCount),
                                uint(mesh->startIndex), uint(mesh->primitiveCount));
    else
        r->DrawPrimitive(mesh->primitiveType, uint(mesh->baseVertex), uint(mesh->primitiveCount));
}

void ResetFrequencies(Renderer* r)
{
    r->SetStreamSourceFreqOp(0, 0, 1);
    r->SetStreamSourceFreqOp(1, 0, 1);
}

} // namespace

void RequestSuperShaders(MaterialSystem* system, SharedRef<ISuperShader>* shaders, const SuperShaderKey* keys,
                         uint count)
{
    for (uint i = 0; i < count; ++i) {
        if (!keys[i].name) {
            shaders[i].Reset(nullptr);
            continue;
        }
        shaders[i].Reset(system->GetSuperShader(CStr(keys[i].name), keys[i].profile, keys[i].options,
                                                keys[i].defines ? keys[i].defines : NO_DEFINES));
        if (shaders[i])
            shaders[i]->PreloadAll();
    }
}

void BindInstanceStreams(Renderer* r, const IMesh* mesh, VertexBuffer* instances)
{
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->SetStreamSource(1, instances, 0, 4);
    if (mesh->indexBuffer)
        r->SetStreamSourceFreqOp(1, plat::gfx9::STREAMSOURCE_INSTANCEDATA, 1);
    r->SetIndices(mesh->indexBuffer);
}

void DrawInstanceChunks(MaterialSystem* system, const MaterialHost* host, IMesh* mesh, DrawnObject** contexts,
                        uint count, bool withInfo, InstanceLastFloat last, const void* user)
{
    Renderer* r = RendererOf(system);
    if (!r || !mesh || (count && !contexts))
        return;
    // Instancing needs indices: a mesh without them draws object by object.
    const bool instanced = mesh->indexBuffer != nullptr;
    const uint most = instanced ? MatGeneric::MAX_INSTANCES : 1;
    if (!instanced)
        ResetFrequencies(r);
    for (uint first = 0; first < count; first += most) {
        const uint chunk = count - first < most ? count - first : most;
        float(*rows)[4] = &Renderer::m_VSConstants[32];
        for (uint i = 0; i < chunk; ++i) {
            const DrawnObject* context = contexts[first + i];
            float object[4][4];
            GetMaterialObjectRows(host, context, object);
            if (!withInfo)
                std::memset(object[3], 0, sizeof object[3]);
            if (last)
                object[3][3] = Finite(last(host, context, object[3][3], user));
            std::memcpy(rows[4 * i], object, sizeof object);
        }
        Renderer::m_iStartVSConstants = 32;
        Renderer::m_iNumVSConstants = 4 * chunk;
        r->EndVertexShaderConstant();
        if (instanced)
            r->SetStreamSourceFreqOp(0, plat::gfx9::STREAMSOURCE_INDEXEDDATA, chunk);
        DrawMesh(r, mesh);
        system->DirtyCurrentRender();
    }
    ResetFrequencies(r);
}

void DrawSingleInstance(MaterialSystem* system, VertexBuffer* instances, IMesh* mesh)
{
    Renderer* r = RendererOf(system);
    if (!r || !mesh)
        return;
    BindMesh(r, mesh);
    r->SetStreamSource(1, instances, 0, 4);
    // Instancing frequencies only count for indexed draws.
    if (mesh->indexBuffer) {
        r->SetStreamSourceFreqOp(0, plat::gfx9::STREAMSOURCE_INDEXEDDATA, 1);
        r->SetStreamSourceFreqOp(1, plat::gfx9::STREAMSOURCE_INSTANCEDATA, 1);
    }
    DrawMesh(r, mesh);
    system->DirtyCurrentRender();
    ResetFrequencies(r);
}

void DrawPlainMesh(Renderer* renderer, const IMesh* mesh)
{
    if (renderer && mesh)
        DrawMesh(renderer, mesh);
}

Texture* LitNormalTexture(const MaterialSystem* system, const Material* material, const MaterialHost* host,
                          bool dxtForAsmap)
{
    if (NormalMapsEnabled()) {
        const TextureMap* map = material->GetTextureMap(MatGeneric::MV_NORMAL_MAP, host, nullptr);
        return map ? map->texture : nullptr;
    }
    if (!system)
        return nullptr;
    const bool dxt = dxtForAsmap && material->IsVariableSet(MatGeneric::MV_AS_MAP);
    return system->GetTexture(dxt ? MV_IDENTNORMALDXT_TEXTURE : MV_IDENTNORMAL_TEXTURE);
}

void LitAmbientRows(const Material* material, const MaterialHost* host, const DrawnObject* context, float out[5][4])
{
    const MaterialHost& world = MaterialHost::Of(host);
    MaterialAmbientColors light;
    if (!(context && world.AmbientColors(context, &light)))
        light = MaterialAmbientColors();
    const FColor color = material->GetColorDef(MatGeneric::MV_COLOR, FColor{1, 1, 1, 1});
    const FColor ambient = material->GetColorDef(MatGeneric::MV_AMBIENT, FColor{1, 1, 1, 1});
    const FColor emissive = material->GetColorDef(MatGeneric::MV_EMISSIVE, FColor{0, 0, 0, 0});
    Row(out[0], color.r * light.diffuse.r, color.g * light.diffuse.g, color.b * light.diffuse.b,
        color.a * light.diffuse.a);
    Row(out[1], ambient.r * light.ambient.r, ambient.g * light.ambient.g, ambient.b * light.ambient.b,
        ambient.a * light.ambient.a);
    Row(out[2], emissive.r, emissive.g, emissive.b, emissive.a);
    if (material->IsFlagSet(MatGeneric::FLAG_ACCEPTSPECULARS)) {
        SpecularParamsPS specular;
        MatGeneric::SetSpecularLightPSConstants(&specular, material, light.specular);
        std::memcpy(out[3], specular.combined, sizeof specular.combined);
        std::memcpy(out[4], specular.bias, sizeof specular.bias);
    } else {
        std::memset(out[3], 0, 2 * sizeof out[3]);
    }
}

// ---- GenericVertexlit -----------------------------------------------------------------

MatVertexLitPerpixDX9::MatVertexLitPerpixDX9(MaterialSystem* system) : MatGeneric(system) {}

bool MatVertexLitPerpixDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "GenericVertexlit");
}

void MatVertexLitPerpixDX9::RequestShaders(const SuperShaderKey (&keys)[NUM_SHADERS])
{
    RequestSuperShaders(m_pSystem, m_Shaders, keys, NUM_SHADERS);
}

namespace {

const char* const OPT_SHADOW_TC2[] = {"SHADOW", "TC2", nullptr};
const char* const OPT_LIGHT_VS[] = {"LTYPE[3]", "CLUP", "TC2", nullptr};
const char* const OPT_ALPHATEST_TC2[] = {"ALPHATEST", "TC2", nullptr};
const char* const OPT_ALPHATEST[] = {"ALPHATEST", nullptr};
const char* const OPT_ALPHATEST_LINEAR[] = {"ALPHATEST", "LINEAR", nullptr};
const char* const OPT_AMBIENT_PS[] = {"SHADOW", "MCMAP", "ASMAP", "OVERLAY", nullptr};
const char* const OPT_AMBIENT_PS_TREE[] = {"SHADOW", "MCMAP", "ASMAP", nullptr};
const char* const OPT_LIGHT_PS[] = {"LTYPE[3]", "CLUP", "MCMAP", "ASMAP", "SHADOW", nullptr};
const char* const OPT_ENV_PS[] = {"FRESNEL", "ASMAP", nullptr};
const char* const OPT_TC2[] = {"TC2", nullptr};
const char* const OPT_MCMAP_ASMAP[] = {"MCMAP", "ASMAP", nullptr};
const char* const DEF_INST[] = {"INST", nullptr};
const char* const DEF_INST_TREE[] = {"INST", "TREE", nullptr};
const char* const DEF_FLAT[] = {"NOTANGENT", "EXTR", "NOTCCOMPRESS", nullptr};

const SuperShaderKey VERTEXLIT_SHADERS[MatVertexLitPerpixDX9::NUM_SHADERS] = {
    {"vs_ambient", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_INST},
    {"vs_light", PROFILE_VS_3_0, OPT_LIGHT_VS, DEF_INST},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_INST},
    {"vs_shadow", PROFILE_VS_3_0, OPT_ALPHATEST, DEF_INST},
    {"ps_shadow", PROFILE_PS_3_0, OPT_ALPHATEST, nullptr},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
    {"ps_ambient", PROFILE_PS_3_0, OPT_AMBIENT_PS, nullptr},
    {"ps_light", PROFILE_PS_3_0, OPT_LIGHT_PS, nullptr},
    {"ps_lightenv", PROFILE_PS_3_0, OPT_ENV_PS, nullptr},
    {"vs_envmap", PROFILE_VS_3_0, OPT_TC2, DEF_INST},
};

const SuperShaderKey TREE_SHADERS[MatVertexLitPerpixDX9::NUM_SHADERS] = {
    {"vs_ambient", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_INST_TREE},
    {"vs_light", PROFILE_VS_3_0, OPT_LIGHT_VS, DEF_INST_TREE},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_INST_TREE},
    {"vs_shadow", PROFILE_VS_3_0, OPT_ALPHATEST, DEF_INST_TREE},
    {"ps_shadow", PROFILE_PS_3_0, OPT_ALPHATEST, nullptr},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
    {"ps_ambient", PROFILE_PS_3_0, OPT_AMBIENT_PS_TREE, nullptr},
    {"ps_light", PROFILE_PS_3_0, OPT_LIGHT_PS, nullptr},
    {"ps_lightenv", PROFILE_PS_3_0, OPT_ENV_PS, nullptr},
    {"vs_envmap", PROFILE_VS_3_0, OPT_TC2, DEF_INST_TREE},
};

const SuperShaderKey FLAT_SHADERS[MatVertexLitPerpix2DDX9::NUM_SHADERS] = {
    {"vs_ambient", PROFILE_VS_3_0, OPT_TC2, DEF_FLAT},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_FLAT},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
    {"ps_ambient", PROFILE_PS_3_0, OPT_MCMAP_ASMAP, nullptr},
};

// A description naming a class other than `own` is refused.
bool NamesOtherClass(const MaterialDescription& d, const char* own)
{
    return d.className && std::strcmp(d.className, own) != 0;
}

} // namespace

int MatVertexLitPerpixDX9::InitLit(TiXmlElement* settings, const SuperShaderKey (&keys)[NUM_SHADERS], bool skinned)
{
    if (MatGeneric::OnInit(settings) != 0)
        return 4;
    if (!RendererOf(m_pSystem))
        return 0;
    CreateVertexDeclarations(skinned);
    RequestShaders(keys);
    return 0;
}

int MatVertexLitPerpixDX9::OnInit(TiXmlElement* settings)
{
    return InitLit(settings, VERTEXLIT_SHADERS, false);
}

bool MatVertexLitPerpixDX9::IsCompatible(const MaterialDescription& description)
{
    if (NamesOtherClass(description, GetName()))
        return false;
    return (description.creationFlags & INCOMPATIBLE_3D) == 0;
}

void MatVertexLitPerpixDX9::GiveWhiteDiffuse(Material* material) const
{
    if (material->IsVariableSet(MV_DIFFUSE_MAP) || !m_pSystem)
        return;
    Texture* white = m_pSystem->GetTexture(MV_WHITE_TEXTURE);
    if (white)
        white->AddRef();
    material->SetTexture(MV_DIFFUSE_MAP, white);
}

void MatVertexLitPerpixDX9::OnMaterialFinalize(Material* material)
{
    MatGeneric::OnMaterialFinalize(material);
    GiveWhiteDiffuse(material);
}

void MatVertexLitPerpixDX9::OnSet(const MaterialHost* host, PassType pass)
{
    MatGeneric::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->ClearStreamSource(1);
    switch (pass) {
    case PASS_DEPTH:
        r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
        SetFilterMode(0, TEXUSAGE_COLOR);
        break;
    case PASS_SHADOW:
    case PASS_SHADOWOMNI:
        SetFilterMode(0, TEXUSAGE_COLOR);
        break;
    case PASS_AMBIENT:
    case PASS_AMBIENTDEPTH:
    case PASS_DIFFUSESPECULAR:
        SetLitMapFilters();
        break;
    case PASS_ENVIRONMENT:
        SetFilterMode(1, TEXUSAGE_NORMALMAP);
        SetFilterMode(3, TEXUSAGE_COLOR);
        SetFilterMode(4, TEXUSAGE_ENVCUBE);
        r->SetSamplerAddressState(4, SAMPLERADDRESS_WRAP3);
        break;
    }
}

uint MatVertexLitPerpixDX9::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    const MaterialHost& world = MaterialHost::Of(host);
    MatGeneric::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    const int tc2 = (material->GetCreationFlags() & FORMAT_TC2) ? 1 : 0;
    const bool alphaTested = material->IsFlagSet(FLAG_ALPHATEST);

    Texture* normal = nullptr;
    if (!IsDepthLike(pass)) {
        r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_FULL_UV2 : DECL_FULL]);
        normal = LitNormalTexture(m_pSystem, material, host);
    }
    int mcmap = 0, asmap = 0, overlay = 0;
    if (IsAmbient(pass) || pass == PASS_DIFFUSESPECULAR) {
        BindMap(0, material, MV_DIFFUSE_MAP, host);
        r->SetTexture(1, normal);
        SetAddressMode(1, material, MV_NORMAL_MAP);
        if (material->IsVariableSet(MV_DIFFUSE_MAP2)) {
            BindMap(2, material, MV_DIFFUSE_MAP2, host);
            mcmap = 1;
            const int lerp = material->GetBoolean(MV_LERP_MCMAP) ? 1 : 0;
            r->SetPixelShaderConstantB(0, &lerp, 1);
        }
    }
    if (IsAmbient(pass) || pass == PASS_DIFFUSESPECULAR || pass == PASS_ENVIRONMENT) {
        if (material->IsVariableSet(MV_AS_MAP)) {
            BindMap(3, material, MV_AS_MAP, host);
            asmap = 1;
        }
    }
    if ((IsAmbient(pass) || pass == PASS_DIFFUSESPECULAR) && material->IsVariableSet(MV_OVERLAY_MAP)) {
        BindMap(4, material, MV_OVERLAY_MAP, host);
        SetFilterMode(4, TEXUSAGE_COLOR);
        overlay = 1;
    }

    VertexShader* vs = nullptr;
    switch (pass) {
    case PASS_DEPTH:
    case PASS_SHADOW: {
        const int linear = pass == PASS_DEPTH ? 1 : 0;
        if (alphaTested) {
            r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_POSITION_UV2 : DECL_POSITION_UV]);
            BindMap(0, material, MV_DIFFUSE_MAP, host);
        } else {
            r->SetVertexDeclaration(m_Declarations[DECL_POSITION]);
        }
        const int test = alphaTested ? 1 : 0;
        r->SetPixelShader(PS(m_Shaders[SS_DEPTHWRITE_PS], test, linear));
        vs = VS(m_Shaders[SS_DEPTH_VS], test, tc2);
        break;
    }
    case PASS_SHADOWOMNI: {
        MaterialLightParams light;
        if (passData && world.PassLight(passData, &light)) {
            float row[4];
            Row(row, light.position.x, light.position.y, light.position.z,
                light.radius != 0.0f ? 1.0f / light.radius : 0.0f);
            r->SetVertexShaderConstantF(11, row, 1);
        }
        if (alphaTested) {
            r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_POSITION_UV2 : DECL_POSITION_UV]);
            BindMap(0, material, MV_DIFFUSE_MAP, host);
            r->SetPixelShader(PS(m_Shaders[SS_SHADOW_PS], 1));
            r->SetVertexShader(VS(m_Shaders[SS_SHADOW_VS], 1));
            return 1;
        }
        r->SetVertexDeclaration(m_Declarations[DECL_POSITION]);
        r->SetPixelShader(PS(m_Shaders[SS_SHADOW_PS], 0));
        vs = VS(m_Shaders[SS_SHADOW_VS], 0);
        break;
    }
    case PASS_AMBIENT:
    case PASS_AMBIENTDEPTH: {
        const DrawnObject* context = GetContext();
        const bool receives = (ObjectFlags(host, context) & MATERIAL_OBJECT_SHADOWRECEIVER) != 0;
        const int shadow = material->IsFlagSet(MF_SHADOWRECEIVER) && receives ? 1 : 0;
        LitAmbientRows(material, host, context, &Renderer::m_PSConstants[2]);
        Renderer::m_iStartPSConstants = 2;
        Renderer::m_iNumPSConstants = 5;
        r->EndPixelShaderConstant();
        // The tree's and the double-sided ambient shaders have no overlay
        // option.
        const ISuperShader* ambient = m_Shaders[SS_AMBIENT_PS];
        const int withOverlay = ambient && ambient->GetNumOptions() > 3 ? overlay : 0;
        r->SetPixelShader(ambient ? ambient->GetPShader(shadow, mcmap, asmap, withOverlay) : nullptr);
        vs = VS(m_Shaders[SS_AMBIENT_VS], shadow, tc2);
        break;
    }
    case PASS_DIFFUSESPECULAR: {
        const LightOptions light = SendLightConstants(host, material, passData);
        const int clup = light.projected ? 1 : 0;
        // The double-sided light shader has no shadow option.
        const ISuperShader* lightPS = m_Shaders[SS_LIGHT_PS];
        const bool hasShadowOption = lightPS && lightPS->GetNumOptions() > 4;
        const int shadow = hasShadowOption && light.shadowed && material->IsFlagSet(MF_SHADOWRECEIVER) ? 1 : 0;
        r->SetVertexShader(VS(m_Shaders[SS_LIGHT_VS], light.type, clup, tc2));
        r->SetPixelShader(PS(lightPS, light.type, clup, mcmap, asmap, shadow));
        return 1;
    }
    case PASS_ENVIRONMENT: {
        r->SetTexture(1, normal);
        SetAddressMode(1, material, MV_NORMAL_MAP);
        const TextureMap* env = material->GetTextureMap(MV_ENVIRONMENT_MAP, host, passData);
        r->SetTexture(4, env ? env->texture : nullptr);
        const int fresnel = SendEnvironmentConstants(material) ? 1 : 0;
        r->SetVertexShader(VS(m_Shaders[SS_ENV_VS], tc2));
        r->SetPixelShader(PS(m_Shaders[SS_ENV_PS], fresnel, asmap));
        return 1;
    }
    }
    r->SetVertexShader(vs);
    return 1;
}

MatVertexLitPerpixDX9::LightOptions
MatVertexLitPerpixDX9::SendLightConstants(const MaterialHost* host, const Material* material, const void* passData)
{
    const MaterialHost& world = MaterialHost::Of(host);
    LightOptions options;
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return options;
    MaterialLightParams light;
    const bool hasLight = PassLight(world, passData, &light);
    if (material->IsFlagSet(FLAG_ACCEPTSPECULARS))
        SetSpecularLightPSConstants(material, light.specular);
    else
        ClearSpecularLightPSConstants();
    SetLightVSConstants(host, hasLight ? passData : nullptr);
    const FColor color = material->GetColorDef(MV_COLOR, FColor{1, 1, 1, 1});
    float row[4];
    Row(row, color.r * light.diffuse.r, color.g * light.diffuse.g, color.b * light.diffuse.b,
        color.a * light.diffuse.a);
    r->SetPixelShaderConstantF(2, row, 1);
    if (light.type == LIGHT_SPOT) {
        Row(row, light.direction.x, light.direction.y, light.direction.z, 0.0f);
        r->SetPixelShaderConstantF(11, row, 1);
        // A cone of cosine 1 has no width: 0 rather than an infinity.
        const float c = light.cone, k = 1.0f - c;
        Row(row, k != 0.0f ? 1.0f / k : 0.0f, k != 0.0f ? -c / k : 0.0f, 0.0f, 0.0f);
        r->SetPixelShaderConstantF(12, row, 1);
    }
    const MaterialLightExtras extras = BindLightExtras(r, m_pSystem, world, passData, hasLight);
    if (extras.projected) {
        float rows[3][4];
        for (uint i = 0; i < 3; ++i)
            Row(rows[i], extras.projection[i][0], extras.projection[i][1], extras.projection[i][2],
                extras.projection[i][3]);
        r->SetPixelShaderConstantF(13, rows[0], 3);
    }
    options.type = light.type == LIGHT_SPOT ? 1 : (light.type == LIGHT_DIRECTIONAL ? 2 : 0);
    options.projected = extras.projected != nullptr;
    options.shadowed = extras.shadowed;
    return options;
}

bool MatVertexLitPerpixDX9::SendEnvironmentConstants(const Material* material)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return false;
    float reflection = material->GetScalarDef(MV_REFLECTION, 0.0f);
    if (IsReflectionFromAlpha(reflection))
        reflection = 1.0f;
    const FColor tint = material->GetColorDef(MV_REFLECTION_TINT, FColor{1, 1, 1, 1});
    float row[4];
    Row(row, tint.r * reflection, tint.g * reflection, tint.b * reflection, tint.a * reflection);
    r->SetPixelShaderConstantF(7, row, 1);
    const float fresnel = material->GetScalarDef(MV_FRESNEL, 0.0f);
    if (!(fresnel > 0.0f))
        return false;
    Row(row, fresnel, fresnel, fresnel, fresnel);
    r->SetPixelShaderConstantF(10, row, 1);
    return true;
}

void MatVertexLitPerpixDX9::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MatGeneric::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 4);
}

void MatVertexLitPerpixDX9::RenderPass(const MaterialHost*, PassType, Material*, IMesh* mesh, void*)
{
    DrawSingleInstance(m_pSystem, GetInstanceBuffer(), mesh);
}

void MatVertexLitPerpixDX9::BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context,
                                           Material* material, IMesh* mesh, void* passData)
{
    MatGeneric::BeginInstanced(host, pass, context, material, mesh, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh)
        return;
    BindInstanceStreams(r, mesh, GetInstanceBuffer());
    BeginPass(host, pass, material, passData);
}

void MatVertexLitPerpixDX9::RenderInstances(const MaterialHost* host, PassType, IMesh* mesh, DrawnObject** contexts,
                                            uint count)
{
    DrawInstanceChunks(m_pSystem, host, mesh, contexts, count, true);
}

// ---- Tree -----------------------------------------------------------------------------

bool MatTreeDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "Tree");
}

int MatTreeDX9::OnInit(TiXmlElement* settings)
{
    return InitLit(settings, TREE_SHADERS, false);
}

bool MatTreeDX9::IsCompatible(const MaterialDescription& description)
{
    if (NamesOtherClass(description, GetName()))
        return false;
    return (description.creationFlags & INCOMPATIBLE_3D) == 0;
}

// ---- Generic2D ------------------------------------------------------------------------

MatVertexLitPerpix2DDX9::MatVertexLitPerpix2DDX9(MaterialSystem* system) : MatGeneric(system) {}

bool MatVertexLitPerpix2DDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "Generic2D");
}

int MatVertexLitPerpix2DDX9::OnInit(TiXmlElement* settings)
{
    if (MatGeneric::OnInit(settings) != 0)
        return 4;
    IRenderer* renderer = RendererOf(m_pSystem);
    if (!renderer)
        return 0;
    // Position, normal and one or two UV sets on stream 0; no tangents and
    // no instance stream.
    for (uint which = 0; which < NUM_DECLARATIONS; ++which) {
        VertexDeclaration d;
        d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        d.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0);
        if (which != DECL_POSITION)
            d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
        if (which == DECL_FULL_UV2 || which == DECL_POSITION_UV2)
            d.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 1);
        d.End();
        m_Declarations[which] = renderer->CreateVertexDeclaration(d);
    }
    RequestSuperShaders(m_pSystem, m_Shaders, FLAT_SHADERS, NUM_SHADERS);
    return 0;
}

bool MatVertexLitPerpix2DDX9::IsCompatible(const MaterialDescription& description)
{
    if (NamesOtherClass(description, GetName()))
        return false;
    if (description.creationFlags & INCOMPATIBLE_2D)
        return false;
    return (description.creationFlags & FLAG_2D) != 0;
}

void MatVertexLitPerpix2DDX9::OnMaterialFinalize(Material* material)
{
    MatGeneric::OnMaterialFinalize(material);
    if (!material->IsVariableSet(MV_DIFFUSE_MAP) && m_pSystem) {
        Texture* white = m_pSystem->GetTexture(MV_WHITE_TEXTURE);
        if (white)
            white->AddRef();
        material->SetTexture(MV_DIFFUSE_MAP, white);
    }
    material->ClearFlags(MF_CASTSHADOW | MF_SHADOWRECEIVER | FLAG_INSTANCED);
    for (uint pass : {PASS_SHADOW, PASS_SHADOWOMNI, PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT})
        material->DisablePass(pass);
}

void MatVertexLitPerpix2DDX9::OnSet(const MaterialHost* host, PassType pass)
{
    MatGeneric::OnSet(host, pass);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    r->ClearStreamSource(1);
    if (pass == PASS_DEPTH) {
        r->SetPixelShaderConstant(0, m_pSystem->GetVector(MV_DEPTH_PARAMS));
        SetFilterMode(0, TEXUSAGE_COLOR);
    } else if (IsAmbient(pass)) {
        SetLitMapFilters();
    }
}

uint MatVertexLitPerpix2DDX9::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatGeneric::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return 0;
    // VS c13: the extrusion of the first "vcmod scale" deform, else 1.
    float scale = 1.0f;
    for (uint i = 0; i < material->GetNumDeformFuncs(); ++i) {
        const Material::CFunc* f = material->GetDeformFunc(i);
        if (f && f->type == DEFORM_VCMOD_SCALE) {
            if (f->parms[0])
                scale = f->parms[0]->value;
            break;
        }
    }
    float row[4];
    Row(row, scale, scale, scale, 0.0f);
    r->SetVertexShaderConstantF(13, row, 1);

    const int tc2 = (material->GetCreationFlags() & MatVertexLitPerpixDX9::FORMAT_TC2) ? 1 : 0;
    if (pass == PASS_DEPTH) {
        const int test = material->IsFlagSet(FLAG_ALPHATEST) ? 1 : 0;
        if (test) {
            r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_POSITION_UV2 : DECL_POSITION_UV]);
            const TextureMap* map = material->GetTextureMap(MV_DIFFUSE_MAP, host, nullptr);
            r->SetTexture(0, map ? map->texture : nullptr);
            SetAddressMode(0, material, MV_DIFFUSE_MAP);
        } else {
            r->SetVertexDeclaration(m_Declarations[DECL_POSITION]);
        }
        r->SetPixelShader(PS(m_Shaders[SS_DEPTHWRITE_PS], test, 1));
        r->SetVertexShader(VS(m_Shaders[SS_DEPTH_VS], test, tc2));
        return 1;
    }
    if (!IsAmbient(pass))
        return 1;
    r->SetVertexDeclaration(m_Declarations[tc2 ? DECL_FULL_UV2 : DECL_FULL]);
    Texture* normal = LitNormalTexture(m_pSystem, material, host);
    const LitMaps maps = BindLitAmbientMaps(material, host, normal);
    float rows[5][4];
    LitAmbientRows(material, host, GetContext(), rows);
    r->SetPixelShaderConstantF(2, rows[0], 5);
    r->SetPixelShader(PS(m_Shaders[SS_AMBIENT_PS], maps.mcmap, maps.asmap));
    r->SetVertexShader(VS(m_Shaders[SS_AMBIENT_VS], tc2));
    return 1;
}

void MatVertexLitPerpix2DDX9::SetModel(const MaterialHost* host, PassType pass, DrawnObject* context)
{
    MatGeneric::SetModel(host, pass, context);
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    float rows[4][4];
    GetMaterialObjectRows(host, context, rows);
    r->SetVertexShaderConstantF(32, rows[0], 3);
}

void MatVertexLitPerpix2DDX9::RenderPass(const MaterialHost*, PassType, Material*, IMesh* mesh, void*)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh)
        return;
    BindMesh(r, mesh);
    DrawMesh(r, mesh);
    m_pSystem->DirtyCurrentRender();
}

void MatVertexLitPerpix2DDX9::BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context,
                                             Material* material, IMesh* mesh, void* passData)
{
    MatGeneric::BeginInstanced(host, pass, context, material, mesh, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh)
        return;
    r->SetStreamSource(0, mesh->vertexBuffer, mesh->streamOffset, mesh->vertexStride);
    r->ClearStreamSource(1);
    r->SetIndices(mesh->indexBuffer);
    BeginPass(host, pass, material, passData);
}

void MatVertexLitPerpix2DDX9::RenderInstances(const MaterialHost* host, PassType, IMesh* mesh,
                                              DrawnObject** contexts, uint count)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh || (count && !contexts))
        return;
    for (uint i = 0; i < count; ++i) {
        float rows[4][4];
        GetMaterialObjectRows(host, contexts[i], rows);
        r->SetVertexShaderConstantF(32, rows[0], 3);
        DrawMesh(r, mesh);
        m_pSystem->DirtyCurrentRender();
    }
}

} // namespace qlr
