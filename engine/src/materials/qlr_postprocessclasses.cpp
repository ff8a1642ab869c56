#include "materials/qlr_postprocessclasses.h"

#include <cstring>

#include "materials/qlr_supershader.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

bool IsType(CStr type, const char* name)
{
    return type.cstr() && std::strcmp(type.cstr(), name) == 0;
}

bool IsEffectType(CStr type, const char* name)
{
    return IsType(type, name) || IsType(type, "PostprocessEffect");
}

} // namespace

MatPostprocess::MatPostprocess(MaterialSystem* system) : MaterialClass(system) {}
MatPostprocess::MatPostprocess(const MatPostprocess& other) = default;
MatPostprocess& MatPostprocess::operator=(const MatPostprocess& other) = default;
MatPostprocess::~MatPostprocess() = default;

bool MatPostprocess::HasType(CStr type) const
{
    return IsType(type, "PostprocessEffect");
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

#define QLR_EFFECT_CLASS(Class, Name)                                                                                  \
    Class::Class(MaterialSystem* system) : MatPostprocess(system) {}                                                  \
    Class::Class(const Class& other) = default;                                                                        \
    Class& Class::operator=(const Class& other) = default;                                                             \
    Class::~Class() = default;                                                                                         \
    bool Class::HasType(CStr type) const { return IsEffectType(type, Name); }

QLR_EFFECT_CLASS(MatSSAO, "SSAOEffect")
QLR_EFFECT_CLASS(MatDepthOfField, "DepthOfFieldEffect")
QLR_EFFECT_CLASS(MatSmartGamma, "SmartGammaEffect")
QLR_EFFECT_CLASS(MatRain, "RainEffect2")
QLR_EFFECT_CLASS(MatFilmGrain, "FilmGrainEffect")
QLR_EFFECT_CLASS(MatColors, "ColorsEffect")
QLR_EFFECT_CLASS(MatFXAA, "FXAAEffect")

#undef QLR_EFFECT_CLASS

VertexShader* MatRain::GetVertexShader(bool flag, uint a, bool flag2, uint b) const
{
    const ISuperShader* shader = m_Shaders[flag ? 1 : 0].Get();
    if (!shader)
        return nullptr;
    return shader->_GetVShader(a + (flag2 ? shader->GetStride(1) : 0) + b * shader->GetStride(2));
}

} // namespace qlr
