// "DoubleSide": shader set, finalisation and the back-face register.
#include "materials/qlr_matdoubleside.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_texture.h"

namespace qlr {

uint MatDoubleSideDX9::MV_BACKFACE_ATTENUATION;

namespace {

const char* const OPT_SHADOW_TC2[] = {"SHADOW", "TC2", nullptr};
const char* const OPT_AMBIENT_PS[] = {"SHADOW", "MCMAP", "ASMAP", nullptr};
const char* const OPT_LIGHT_VS[] = {"LTYPE[3]", "CLUP", "TC2", nullptr};
const char* const OPT_ALPHATEST_TC2[] = {"ALPHATEST", "TC2", nullptr};
const char* const OPT_ALPHATEST_LINEAR[] = {"ALPHATEST", "LINEAR", nullptr};
const char* const OPT_ALPHATEST[] = {"ALPHATEST", nullptr};
const char* const OPT_LIGHT_PS[] = {"LTYPE[3]", "CLUP", "MCMAP", "ASMAP", nullptr};
const char* const OPT_ENV_PS[] = {"FRESNEL", "ASMAP", nullptr};
const char* const OPT_TC2[] = {"TC2", nullptr};
const char* const DEF_INST[] = {"INST", nullptr};
const char* const DEF_DSIDE[] = {"DSIDE", nullptr};

const SuperShaderKey DOUBLESIDE_SHADERS[MatVertexLitPerpixDX9::NUM_SHADERS] = {
    {"vs_ambient", PROFILE_VS_3_0, OPT_SHADOW_TC2, DEF_INST},
    {"vs_light", PROFILE_VS_3_0, OPT_LIGHT_VS, DEF_INST},
    {"vs_depth", PROFILE_VS_3_0, OPT_ALPHATEST_TC2, DEF_INST},
    {"vs_shadow", PROFILE_VS_3_0, OPT_ALPHATEST, DEF_INST},
    {"ps_shadow", PROFILE_PS_3_0, OPT_ALPHATEST, DEF_DSIDE},
    {"ps_depthwrite", PROFILE_PS_3_0, OPT_ALPHATEST_LINEAR, nullptr},
    {"ps_ambient", PROFILE_PS_3_0, OPT_AMBIENT_PS, DEF_DSIDE},
    {"ps_light", PROFILE_PS_3_0, OPT_LIGHT_PS, DEF_DSIDE},
    {"ps_lightenv", PROFILE_PS_3_0, OPT_ENV_PS, DEF_DSIDE},
    {"vs_envmap", PROFILE_VS_3_0, OPT_TC2, DEF_INST},
};

// Description flags of forms this class does not draw (skinning and the
// like).
constexpr uint INCOMPATIBLE = 0x7C;
constexpr float DEFAULT_NORMAL_ATTENUATION = 0.7f;
constexpr float DEFAULT_BACKFACE_ATTENUATION = 0.5f;

} // namespace

MatDoubleSideDX9::MatDoubleSideDX9(MaterialSystem* system) : MatVertexLitPerpixDX9(system)
{
    MV_BACKFACE_ATTENUATION = AddVarDef(
        MaterialVarDef(DVT_FLOAT, "backface_att", "0.5", "slider", "0 1.0 0.001", "Attenuation on back-faces"));
}

bool MatDoubleSideDX9::HasType(CStr type) const
{
    return IsTypeOf(type, "DoubleSide");
}

int MatDoubleSideDX9::OnInit(TiXmlElement* settings)
{
    return InitLit(settings, DOUBLESIDE_SHADERS, false);
}

bool MatDoubleSideDX9::IsCompatible(const MaterialDescription& description)
{
    if (description.className && std::strcmp(description.className, GetName()) != 0)
        return false;
    return (description.creationFlags & INCOMPATIBLE) == 0;
}

void MatDoubleSideDX9::OnMaterialFinalize(Material* material)
{
    MatVertexLitPerpixDX9::OnMaterialFinalize(material);
    if (!material->IsVariableSet(MV_BACKFACE_ATTENUATION))
        material->SetScalar(MV_BACKFACE_ATTENUATION, DEFAULT_BACKFACE_ATTENUATION);
    material->ClearFlags(MF_CULLING);
}

uint MatDoubleSideDX9::BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData)
{
    MatVertexLitPerpixDX9::BeginPass(host, pass, material, passData);
    Renderer* r = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!r || !(pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH || pass == PASS_DIFFUSESPECULAR))
        return r ? 1 : 0;
    const float a = material->GetScalarDef(MV_NMAP_ATTENUATION, DEFAULT_NORMAL_ATTENUATION);
    const float b = material->GetScalarDef(MV_BACKFACE_ATTENUATION, DEFAULT_BACKFACE_ATTENUATION);
    float row[4] = {a, 1.0f - a, -a * b, b * (1.0f - a)};
    for (float& v : row)
        v = std::isfinite(v) ? v : 0.0f;
    r->SetPixelShaderConstantF(17, row, 1);
    return 1;
}

} // namespace qlr
