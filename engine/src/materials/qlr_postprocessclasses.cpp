#include "materials/qlr_postprocessclasses.h"

#include <cstring>

#include "common/qlr_defineset.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

// The define naming each down-size mode.
const char* const kDownsizeModeDefines[DOWNSIZE_MODES] = {"COL", "COLLUM", "AVG", "AVGLUM"};
const char* const kPostprocessDecimal[MatPostprocess::SCREEN_SPACE_SHADERS] = {"0", "1", "2", "3", "4"};

} // namespace

MatPostprocess::MatPostprocess(MaterialSystem* system) : MaterialClass(system)
{
    InitInternal();
}
MatPostprocess::MatPostprocess(const MatPostprocess& other) = default;
MatPostprocess& MatPostprocess::operator=(const MatPostprocess& other) = default;
MatPostprocess::~MatPostprocess() = default;

bool MatPostprocess::HasType(CStr type) const
{
    return IsTypeOf(type, "PostprocessEffect");
}

VertexShader* MatPostprocess::GetScreenSpaceVS(uint i) const
{
    return i < SCREEN_SPACE_SHADERS ? m_ScreenSpaceVS[i].Get() : nullptr;
}

PixelShader* MatPostprocess::GetDownSizePS(uint size, DownsizeMode mode, bool alternative) const
{
    if (size >= DOWNSIZE_SIZES || mode >= DOWNSIZE_MODES)
        return nullptr;
    return m_DownSizePS[alternative ? 1 : 0][size * DOWNSIZE_MODES + mode].Get();
}

PixelShader* MatPostprocess::PixelAt(const ISuperShader* shader, uint a, uint b, uint c)
{
    return shader ? shader->_GetPShader(a + b * shader->GetStride(1) + c * shader->GetStride(2)) : nullptr;
}

VertexShader* MatPostprocess::VertexAt(const ISuperShader* shader, uint index)
{
    return shader ? shader->_GetVShader(index) : nullptr;
}

void MatPostprocess::InitInternal()
{
    m_iVertexDeclaration = 0;
    ResetAll(m_ScreenSpaceVS);
    ResetAll(m_DownSizePS[0]);
    ResetAll(m_DownSizePS[1]);
    ResetAll(m_GaussPS);
}

void MatPostprocess::InitPostprocessShaders(uint flags)
{
    IRenderer* renderer = m_pSystem ? m_pSystem->GetRenderer() : nullptr;
    if (!renderer)
        return;
    if (flags & PP_DECLARATION) {
        VertexDeclaration quad;
        quad.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        quad.Append(0, DECLTYPE_FLOAT1, DECLUSAGE_BINORMAL, 0);
        quad.End();
        m_iVertexDeclaration = renderer->CreateVertexDeclaration(quad);
    }
    if (flags & PP_DOWNSIZE) {
        for (uint samples = 1; samples < DOWNSIZE_SIZES; ++samples) {
            for (uint mode = 0; mode < DOWNSIZE_MODES; ++mode) {
                const Define defines[3] = {Define(kDownsizeModeDefines[mode], nullptr),
                                           Define("SAMP", kPostprocessDecimal[samples]), Define("CLAMP", nullptr)};
                for (uint clamp = 0; clamp < 2; ++clamp)
                    m_DownSizePS[clamp][samples * DOWNSIZE_MODES + mode].Reset(
                        renderer->GetPShader(CStr("ps_SGDownsize"), PROFILE_PS_3_0, defines, 2 + clamp));
            }
        }
    }
    if (flags & PP_GAUSS) {
        const Define clampDefine("CLAMP", nullptr);
        m_GaussPS[0].Reset(renderer->GetPShader(CStr("ps_SGGaussBlur"), PROFILE_PS_3_0, nullptr, 0));
        m_GaussPS[1].Reset(renderer->GetPShader(CStr("ps_SGGaussBlur"), PROFILE_PS_3_0, &clampDefine, 1));
    }
    if (flags & PP_SCREENSPACE) {
        for (uint n = 0; n < SCREEN_SPACE_SHADERS; ++n) {
            const Define outTex("OUT_TEX", kPostprocessDecimal[n]);
            m_ScreenSpaceVS[n].Reset(renderer->GetVShader(CStr("vs_screenspace"), PROFILE_VS_3_0, &outTex, 1));
        }
    }
}

void MatPostprocess::OnMaterialFinalize(Material* material)
{
    if (!material)
        return;
    for (uint i = 0; i < GetNumVariables(); ++i) {
        if (!material->IsVariableSet(i))
            material->SetDefaultValue(i);
    }
}

#define QLR_EFFECT_CLASS(Class, Name)                                                                               \
    Class::Class(MaterialSystem* system) : MatPostprocess(system) {}                                                \
    Class::Class(const Class& other) = default;                                                                     \
    Class& Class::operator=(const Class& other) = default;                                                          \
    Class::~Class() = default;                                                                                      \
    bool Class::HasType(CStr type) const                                                                            \
    {                                                                                                               \
        return IsTypeOf(type, Name);                                                                                \
    }

QLR_EFFECT_CLASS(MatColors, "ColorsEffect")

#undef QLR_EFFECT_CLASS

MatFXAA::MatFXAA(MaterialSystem* system) : MatPostprocess(system)
{
    InitPostprocessShaders(PP_DECLARATION | PP_SCREENSPACE);
    static const char* const flags[] = {"FULL", "DEBUG", nullptr};
    if (system) {
        m_Shader.Reset(system->GetSuperShader(CStr("ps_FXAA"), PROFILE_PS_3_0, flags, nullptr));
        if (m_Shader)
            m_Shader->PreloadAll();
    }
}
MatFXAA::MatFXAA(const MatFXAA& other) = default;
MatFXAA& MatFXAA::operator=(const MatFXAA& other) = default;
MatFXAA::~MatFXAA() = default;
bool MatFXAA::HasType(CStr type) const
{
    return IsTypeOf(type, "FXAAEffect");
}

} // namespace qlr
