// The skinned lit surface classes.
#include "materials/qlr_matskinned.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_texture.h"
#include "qlr_matpassutil.h"

namespace qlr {

using namespace matpass;

uint MatDoubleSideSkinnedDX9::MV_BACKFACE_ATTENUATION;
uint MatHumanSkin::MV_RIM_POWER, MatHumanSkin::MV_RIM_BIAS, MatHumanSkin::MV_RIM_WEIGHT,
    MatHumanSkin::MV_LIGHT_TRANS, MatHumanSkin::MV_LIGHT_TRANS_WEIGHT, MatHumanSkin::MV_LAMBERT_BIAS,
    MatHumanSkin::MV_DEBUG_MODE, MatHumanSkin::MV_SUBDERMAL_MASK;

namespace {

bool IsSurfacePass(PassType pass)
{
    return pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH || pass == PASS_DIFFUSESPECULAR;
}

// Registers carry no infinities or NaNs (a value bound to a script variable
// is read at draw time).
void SendFiniteRows(Renderer* r, uint start, float (*rows)[4], uint count)
{
    for (uint i = 0; i < count; ++i)
        for (float& v : rows[i])
            if (!std::isfinite(v))
                v = 0.0f;
    r->SetPixelShaderConstantF(start, rows[0], count);
}

const char* const OPT_SHADOW_TC2[] = {"SHADOW", "TC2", nullptr};
const char* const OPT_LIGHT_VS[] = {"LTYPE[3]", "CLUP", "TC2", nullptr};
const char* const OPT_ALPHATEST_TC2[] = {"ALPHATEST", "TC2", nullptr};
const char* const OPT_ALPHATEST[] = {"ALPHATEST", nullptr};
const char* const OPT_ALPHATEST_LINEAR[] = {"ALPHATEST", "LINEAR", nullptr};
const char* const OPT_AMBIENT_PS[] = {"SHADOW", "MCMAP", "ASMAP", "OVERLAY", nullptr};
const char* const OPT_AMBIENT_PS_NO_OVERLAY[] = {"SHADOW", "MCMAP", "ASMAP", nullptr};
const char* const OPT_LIGHT_PS[] = {"LTYPE[3]", "CLUP", "MCMAP", "ASMAP", "SHADOW", nullptr};
const char* const OPT_ENV_PS[] = {"FRESNEL", "ASMAP", nullptr};
const char* const OPT_TC2[] = {"TC2", nullptr};
const char* const DEF_SKIN[] = {"SKIN", nullptr};
const char* const DEF_DSIDE[] = {"DSIDE", nullptr};
const char* const DEF_DERM[] = {"DERM", nullptr};

using Keys = SuperShaderKey[MatVertexLitPerpixDX9::NUM_SHADERS];

const Keys SKINNED_SHADERS = {
    {"vs_ambient", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_SKIN},
    {"vs_light", PROFILE_VS_3_0, OPT_LIGHT_VS, DEF_SKIN},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_SKIN},
    {"vs_shadow", PROFILE_VS_3_0, OPT_ALPHATEST, DEF_SKIN},
    {"ps_shadow", PROFILE_PS_3_0, OPT_ALPHATEST, nullptr},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
    {"ps_ambient", PROFILE_PS_3_0, OPT_AMBIENT_PS, nullptr},
    {"ps_light", PROFILE_PS_3_0, OPT_LIGHT_PS, nullptr},
    {"ps_lightenv", PROFILE_PS_3_0, OPT_ENV_PS, nullptr},
    {"vs_envmap", PROFILE_VS_3_0, OPT_TC2, DEF_SKIN},
};

const Keys DOUBLESIDE_SKINNED_SHADERS = {
    {"vs_ambient", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_SKIN},
    {"vs_light", PROFILE_VS_3_0, OPT_LIGHT_VS, DEF_SKIN},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_SKIN},
    {"vs_shadow", PROFILE_VS_3_0, OPT_ALPHATEST, DEF_SKIN},
    {"ps_shadow", PROFILE_PS_3_0, OPT_ALPHATEST, nullptr},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
    {"ps_ambient", PROFILE_PS_3_0, OPT_AMBIENT_PS_NO_OVERLAY, DEF_DSIDE},
    {"ps_light", PROFILE_PS_3_0, OPT_LIGHT_PS, DEF_DSIDE},
    {"ps_lightenv", PROFILE_PS_3_0, OPT_ENV_PS, DEF_DSIDE},
    {"vs_envmap", PROFILE_VS_3_0, OPT_TC2, DEF_SKIN},
};

// Skin is never drawn in the environment pass: no shaders for it.
const Keys HUMANSKIN_SHADERS = {
    {"vs_ambient", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_SKIN},
    {"vs_light", PROFILE_VS_3_0, OPT_LIGHT_VS, DEF_SKIN},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_SKIN},
    {"vs_shadow", PROFILE_VS_3_0, OPT_ALPHATEST, DEF_SKIN},
    {"ps_shadow", PROFILE_PS_3_0, OPT_ALPHATEST, nullptr},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
    {"ps_skin", PROFILE_PS_3_0, OPT_AMBIENT_PS_NO_OVERLAY, DEF_DERM},
    {"ps_light", PROFILE_PS_3_0, OPT_LIGHT_PS, DEF_DERM},
    {nullptr, PROFILE_PS_3_0, nullptr, nullptr},
    {nullptr, PROFILE_VS_3_0, nullptr, nullptr},
};

} // namespace

// ---------------------------------------------------------------------------
// GenericSkinned

bool MatSkinnedPerpixDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "GenericSkinned");
}

bool MatSkinnedPerpixDX9::NamesOtherClass(const MaterialDescription& description) const
{
    return description.className && std::strcmp(description.className, GetName()) != 0;
}

bool MatSkinnedPerpixDX9::IsCompatible(const MaterialDescription& description)
{
    if (NamesOtherClass(description))
        return false;
    const uint flags = description.creationFlags;
    if (flags & 0x78)
        return false;
    return (flags & 0x4) ? true : (flags & 0x800) != 0;
}

int MatSkinnedPerpixDX9::OnInit(TiXmlElement* settings)
{
    return InitLit(settings, SKINNED_SHADERS, true);
}

void MatSkinnedPerpixDX9::SendWeightMask(uint n) const
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r)
        return;
    n = n < 1 ? 1 : (n > 4 ? 4 : n);
    const float masks[4][8] = {
        {1, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 0, 0, 0, 0, 0, 0},
        {1, 1, 1, 0, 0, 0, 0, 0},
        {1, 1, 1, 0, 0, 0, 0, 1},
    };
    r->SetVertexShaderConstantF(4, masks[n - 1], 2);
}

void MatSkinnedPerpixDX9::SendBones(const MaterialHost* host, const DrawnObject* context, const IMesh* mesh) const
{
    const MaterialHost& world = MaterialHost::Of(host);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh || !context || !mesh->matrixCount)
        return;
    const uint count = mesh->matrixCount < MAX_BONES ? mesh->matrixCount : MAX_BONES;
    if (const float* rows = world.Bones(context, mesh, count))
        r->SetVertexShaderConstantF(FIRST_BONE_REGISTER, rows, 3 * count);
}

void MatSkinnedPerpixDX9::RenderPass(const MaterialHost* host, PassType, Material*, IMesh* mesh, void*)
{
    if (!mesh)
        return;
    SendWeightMask(mesh->weightsPerVertex);
    SendBones(host, m_pContext, mesh);
    DrawSingleInstance(m_pSystem, GetInstanceBuffer(), mesh);
}

// Skinned objects of a batch are drawn one by one: no instance stream.
void MatSkinnedPerpixDX9::BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context,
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
    SendWeightMask(mesh->weightsPerVertex);
}

void MatSkinnedPerpixDX9::RenderInstances(const MaterialHost* host, PassType, IMesh* mesh, DrawnObject** contexts,
                                          uint count)
{
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !mesh || !contexts)
        return;
    for (uint i = 0; i < count; ++i) {
        float rows[4][4];
        GetMaterialObjectRows(host, contexts[i], rows);
        r->SetVertexShaderConstantF(32, rows[0], 4);
        SendBones(host, contexts[i], mesh);
        DrawPlainMesh(r, mesh);
        m_pSystem->DirtyCurrentRender();
    }
}

// ---------------------------------------------------------------------------
// DoubleSideSkinned

MatDoubleSideSkinnedDX9::MatDoubleSideSkinnedDX9(MaterialSystem* system) : MatSkinnedPerpixDX9(system)
{
    MV_BACKFACE_ATTENUATION = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "backface_att", "0.5", "slider", "0 1.0 0.001", "Attenuation on back-faces"));
}

bool MatDoubleSideSkinnedDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "DoubleSideSkinned");
}

bool MatDoubleSideSkinnedDX9::IsCompatible(const MaterialDescription& description)
{
    return !NamesOtherClass(description) && (description.creationFlags & 0x804) != 0;
}

int MatDoubleSideSkinnedDX9::OnInit(TiXmlElement* settings)
{
    return InitLit(settings, DOUBLESIDE_SKINNED_SHADERS, true);
}

void MatDoubleSideSkinnedDX9::OnMaterialFinalize(Material* material)
{
    MatSkinnedPerpixDX9::OnMaterialFinalize(material);
    if (!material->IsVariableSet(MV_BACKFACE_ATTENUATION))
        material->SetDefaultValue(MV_BACKFACE_ATTENUATION);
    material->ClearFlags(MF_CULLING);
}

uint MatDoubleSideSkinnedDX9::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatSkinnedPerpixDX9::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || !IsSurfacePass(pass))
        return r ? 1 : 0;
    const float a = material->GetScalarDef(MV_NMAP_ATTENUATION, 0.7f);
    const float b = material->GetScalarDef(MV_BACKFACE_ATTENUATION, 0.5f);
    float row[1][4] = {{a, 1.0f - a, -a * b, b * (1.0f - a)}};
    SendFiniteRows(r, 17, row, 1);
    return 1;
}

// ---------------------------------------------------------------------------
// HumanSkin

bool MatHumanSkin::HasType(CStr type) const
{
    return IsTypeOf(type, "HumanSkin");
}

bool MatHumanSkin::IsCompatible(const MaterialDescription& description)
{
    return !NamesOtherClass(description) && (description.creationFlags & 0x804) != 0;
}

int MatHumanSkin::OnInit(TiXmlElement* settings)
{
    if (InitLit(settings, HUMANSKIN_SHADERS, true) != 0)
        return 4;
    const char* const* skin = OPT_AMBIENT_PS_NO_OVERLAY;
    const char* const debug[2][3] = {{"DERM", "DDERM", nullptr}, {"DERM", "DDERM2", nullptr}};
    for (uint i = 0; i < 2; ++i) {
        m_pDebugSkin[i].Reset(RendererOf(m_pSystem)
                                  ? m_pSystem->GetSuperShader(CStr("ps_skin"), PROFILE_PS_3_0, skin, debug[i])
                                  : nullptr);
        if (m_pDebugSkin[i])
            m_pDebugSkin[i]->PreloadAll();
    }

    // Declared here, once: the class exists with them as soon as it is
    // registered.
    if (GetVariableIndex(CStr("rimpower")) == 0xFFFFFFFFu) {
        auto slider = [this](const char* name, const char* def, const char* range, const char* help) {
            return AddVarDef(MaterialVarDef(DVT_FLOAT, name, def, "slider", range, help));
        };
        MV_RIM_POWER = slider("rimpower", "0.2", "0 1 0.01", "Power of fake scattering");
        MV_RIM_BIAS = slider("rimbias", "0.2", "0 1 0.01", "Bias for fake scattering");
        MV_RIM_WEIGHT = slider("rimweight", "0.2", "0 2 0.01", "Weight of fake scattering");
        MV_LIGHT_TRANS = slider("lighttrans", "0.2", "0 1 0.01", "Light translucency");
        MV_LIGHT_TRANS_WEIGHT = slider("lighttransweight", "0.2", "0 1 0.01", "Light translucency weight");
        MV_LAMBERT_BIAS =
            slider("lambertbias", "0.2", "0 1 0.01", "Lambert scattering on faces perpendicular to light dir");
        MV_DEBUG_MODE = AddVarDef(MaterialVarDef(
            DVT_INT, "debugsss", "0", "slider", "0 2 1",
            "Debug fake skin scattering, 0 = normal render, 1 = diffuse contribution, 2 = contribution of "
            "scatteribg passes (red channel = rim, green = lambertian, blue = light translucency)"));
        MV_SUBDERMAL_MASK =
            AddVarDef(MaterialVarDef(DVT_TEXTURE, "subdermal", "", "texture", nullptr,
                                     "Subdermal texture (reddish one) with skin mask in alpha (where the effect is "
                                     "used)"));
    }
    return 0;
}

bool MatHumanSkin::TouchTextures(Material* material)
{
    bool ready = MatGeneric::TouchTextures(material);
    if (GetVariableIndex(CStr("subdermal")) != 0xFFFFFFFFu && material->IsVariableSet(MV_SUBDERMAL_MASK) &&
        !material->TouchTexture(MV_SUBDERMAL_MASK))
        ready = false;
    return ready;
}

void MatHumanSkin::OnMaterialFinalize(Material* material)
{
    MatSkinnedPerpixDX9::OnMaterialFinalize(material);
    if (GetVariableIndex(CStr("rimpower")) != 0xFFFFFFFFu)
        for (uint index : {MV_RIM_POWER, MV_RIM_BIAS, MV_RIM_WEIGHT, MV_LIGHT_TRANS, MV_LIGHT_TRANS_WEIGHT,
                           MV_DEBUG_MODE, MV_LAMBERT_BIAS})
            if (!material->IsVariableSet(index))
                material->SetDefaultValue(index);
    material->DisablePass(PASS_ENVIRONMENT);
}

void MatHumanSkin::OnSet(const MaterialHost* host, PassType pass)
{
    MatSkinnedPerpixDX9::OnSet(host, pass);
    if (IsSurfacePass(pass))
        SetFilterMode(8, 0u);
}

uint MatHumanSkin::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatSkinnedPerpixDX9::BeginPass(host, pass, material, passData);
    Renderer* r = RendererOf(m_pSystem);
    if (!r || GetVariableIndex(CStr("rimpower")) == 0xFFFFFFFFu)
        return 0;
    auto value = [material](uint index, float def) { return material->GetScalarDef(index, def); };
    float rows[2][4] = {
        {value(MV_RIM_POWER, 0.2f) * 10.0f, value(MV_RIM_BIAS, 0.2f), value(MV_RIM_WEIGHT, 0.2f),
         value(MV_LAMBERT_BIAS, 0.2f)},
        {value(MV_LIGHT_TRANS, 0.2f) * 10.0f, value(MV_LIGHT_TRANS_WEIGHT, 0.2f), 0.0f, 0.0f},
    };
    SendFiniteRows(r, 20, rows, 2);
    if (!IsSurfacePass(pass))
        return 0;
    const TextureMap* subdermal = material->GetTextureMap(MV_SUBDERMAL_MASK, host, nullptr);
    Texture* texture = subdermal ? subdermal->texture : nullptr;
    if (!texture)
        texture = m_pSystem->GetTexture(MV_BLACK_TEXTURE);
    r->SetTexture(8, texture);
    return 0;
}

} // namespace qlr
